# Fails when a source file includes a header from a folder its own folder
# must not depend on. The folders depend one way:
#   textutil <- pc        the emulated PC: console, machine, code page, screen text
#   textutil <- process   what the process gets from its host: arguments, clock, streams
#   process  <- files     the file-system seam, DOS paths, input and report files
#   files    <- allfix    Allfix's records and lookups
#   pc       <- screen    the screen toolkit (files only for the help-file hook)
#   pc       <- terminal  this host's terminal as the PC's screen and keyboard
#   run depends on all of them but the terminal, which only run/main.cc
#   (and the tools) may include.
# Tests and test helpers (*_test.cc, testing/) may also use tests/testing.
# Run with: cmake -DSOURCE_DIR=<tree> -P CheckFolderDependencies.cmake

set(allowed_textutil textutil)
set(allowed_pc textutil pc)
set(allowed_process textutil process)
set(allowed_files textutil process files)
set(allowed_allfix textutil process files allfix)
set(allowed_screen textutil pc process files screen)
set(allowed_terminal textutil pc process terminal)
set(allowed_run textutil pc process files allfix screen run)

set(violations "")
foreach(folder textutil pc process files allfix screen terminal run)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(source ${sources})
    set(allowed ${allowed_${folder}})
    if(source MATCHES "_test\\.cc$" OR source MATCHES "/testing/")
      list(APPEND allowed tests)
    endif()
    if(source STREQUAL "run/main.cc")
      list(APPEND allowed terminal)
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
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the folder dependencies:\n  ${text}")
endif()
