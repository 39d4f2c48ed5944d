# Fails when a source file includes a header from a folder its own folder
# must not depend on, or when a shared source file branches on the host
# platform. The folders depend one way:
#   textutil               strings, numbers, dates, node addresses
#   pc       <- textutil   the emulated PC: console, machine, code page, screen text
#   process  <- textutil   what the process gets from its host: arguments, clock, streams, signals
#   files    <- process    the file-system seam, path syntax, DOS paths, input and report files
#   allfix   <- files      Allfix's records and lookups
#   screen   <- pc         the screen toolkit; the files only for the help-file hook
#                          (screen/help.*)
#   terminal <- pc, process  this host's terminal as the PC's screen, keyboard and speaker;
#                          it never reaches the files (main hands it the hook that discards
#                          unfinished reports)
#   installer <- process   the Windows installer's edit of PATH (not in the programs)
#   run depends on all of them but the terminal, which only run/main.cc, the
#   toolkit demo (tools/toolkit_demo.cc) and the terminal's fuzzing harnesses
#   may include; tests/ may use everything but the terminal.
# Tests and test helpers (*_test.cc, testing/) may also use tests/testing and
# the test helpers of the folders they may use.
# What differs between host platforms lives in sibling files (foo_posix.cc,
# foo_win32.cc, and their headers): no other file has an #if on the host.
# Run with: cmake -DSOURCE_DIR=<tree> -P CheckFolderDependencies.cmake

set(allowed_textutil textutil)
set(allowed_pc textutil pc)
set(allowed_process textutil process)
set(allowed_files textutil process files)
set(allowed_allfix textutil process files allfix)
set(allowed_screen textutil pc screen)
set(allowed_terminal textutil pc process terminal)
set(allowed_installer process installer)
set(allowed_run textutil pc process files allfix screen run)
set(allowed_tests textutil pc process files allfix screen run tests)
set(allowed_tools textutil pc process files allfix screen run)
set(allowed_fuzz textutil pc process files allfix screen run terminal tests fuzz)
# Files of a folder that may also use one more folder.
set(also_screen/help.h files)
set(also_screen/help.cc files)
set(also_run/main.cc terminal)
set(also_tools/toolkit_demo.cc terminal)

# A preprocessor condition on the host platform.
set(host_condition "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__MINGW|_MSC_VER|__CYGWIN|__unix|__linux|__APPLE__|_POSIX_VERSION|__FreeBSD)")

set(violations "")
foreach(folder textutil pc process files allfix screen terminal installer run tests tools fuzz)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(source ${sources})
    set(allowed ${allowed_${folder}} ${also_${source}})
    if(source MATCHES "_test\\.cc$" OR source MATCHES "/testing/")
      list(APPEND allowed tests)
      if(folder STREQUAL "screen")
        list(APPEND allowed files)  # the toolkit's fake devices hold a file system in memory
      endif()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT header MATCHES "/")
        continue()  # beside the includer
      endif()
      list(FIND allowed ${top} found)
      if(found EQUAL -1)
        list(APPEND violations "${source} includes ${header}")
      endif()
    endforeach()
    if(NOT source MATCHES "_(posix|win32)(_test)?\\.(cc|h)$")
      file(STRINGS ${SOURCE_DIR}/${source} conditions REGEX "${host_condition}")
      foreach(line ${conditions})
        string(STRIP "${line}" line)
        list(APPEND violations "${source} branches on the host platform: ${line}")
      endforeach()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Against the folder rules:\n  ${text}")
endif()
