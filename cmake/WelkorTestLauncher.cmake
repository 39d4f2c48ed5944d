# How the tests start the programs. Natively, and on Windows (wine starts a
# Windows program that another one starts), a program is started by its
# own path. A Linux cross-build's programs need the cross-compiling emulator
# (qemu-user), which is no part of the kernel here: a test that starts them
# (the script tests, the test binary's end-to-end tests) goes through the
# scripts of emulated/ in the build directory, one for each program, which
# start the real one under the emulator.
#
#   welkor_program_for_tests(VAR TARGET): in VAR, the command that runs
#   TARGET in a test.
#
# WELKOR_TEST_LAUNCHER is emulated/run PROGRAM ARGS..., which runs any of the
# target's programs (say, one unpacked from the package); empty natively.
# WELKOR_TEST_PROPERTIES are the test binary's tests' properties: their
# environment tells where the scripts are, and where the target's libfaketime
# is when its packages are unpacked in a folder of their own
# (WELKOR_TARGET_ROOT). Each property holds one value: a list in one would
# not reach the tests whole.
set(WELKOR_TEST_LAUNCHER "")
set(WELKOR_TEST_PROPERTIES "")
if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(WELKOR_TEST_LAUNCHER ${CMAKE_BINARY_DIR}/emulated/run)
  set(WELKOR_TEST_PROPERTIES ENVIRONMENT WELKOR_PROGRAM_DIR=${CMAKE_BINARY_DIR}/emulated)
  if(WELKOR_TARGET_ROOT)
    list(APPEND WELKOR_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
         WELKOR_FAKETIME_LIBRARY=set:${WELKOR_TARGET_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime/libfaketime.so.1)
  endif()
  # The emulator, then what it is given before the program (say, the
  # target's loader): its own options go in between.
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
  set(loader ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(REMOVE_AT loader 0)
  set(before_program "")
  foreach(word ${loader})
    string(APPEND before_program " \"${word}\"")
  endforeach()
  # A library to preload into the program (libfaketime, which pins the
  # date) is the target's: the test names it WELKOR_TARGET_PRELOAD, since as
  # LD_PRELOAD the host's shell and emulator would try to load it, and it is
  # handed to the program alone.
  file(CONFIGURE OUTPUT ${WELKOR_TEST_LAUNCHER} @ONLY CONTENT [[#!/bin/sh
# Runs one of the target's programs under the emulator.
if [ -n "${WELKOR_TARGET_PRELOAD:-}" ]; then
  preload=$WELKOR_TARGET_PRELOAD
  unset WELKOR_TARGET_PRELOAD
  exec "@emulator@" -E "LD_PRELOAD=$preload"@before_program@ "$@"
fi
exec "@emulator@"@before_program@ "$@"
]])
  file(CHMOD ${WELKOR_TEST_LAUNCHER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

function(welkor_program_for_tests var target)
  if(NOT WELKOR_TEST_LAUNCHER)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  # The script is written once the program's path is known; it takes its
  # permissions from a template (file(GENERATE)'s FILE_PERMISSIONS is not
  # usable in every CMake this builds with).
  set(script ${CMAKE_BINARY_DIR}/emulated/${target})
  set(${var} ${script} PARENT_SCOPE)
  get_property(written GLOBAL PROPERTY WELKOR_EMULATED_PROGRAMS)
  if(target IN_LIST written)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY WELKOR_EMULATED_PROGRAMS ${target})
  set(template ${CMAKE_BINARY_DIR}/emulated/templates/${target})
  file(WRITE ${template} "#!/bin/sh
exec \"${WELKOR_TEST_LAUNCHER}\" \"$<TARGET_FILE:${target}>\" \"$@\"
")
  file(CHMOD ${template} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(GENERATE OUTPUT ${script} INPUT ${template} USE_SOURCE_PERMISSIONS)
endfunction()
