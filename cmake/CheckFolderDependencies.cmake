# Fails when a source file includes a header from a folder its own folder
# must not depend on. The folders depend one way:
#   textutil  <- host <- allfix
#                     <- screen
#   run depends on all of them.
# Tests and test helpers (*_test.cc, testing/) may also use tests/testing.
# Run with: cmake -DSOURCE_DIR=<tree> -P CheckFolderDependencies.cmake

set(allowed_textutil textutil)
set(allowed_host textutil host)
set(allowed_allfix textutil host allfix)
set(allowed_screen textutil host screen)
set(allowed_run textutil host allfix screen run)

set(violations "")
foreach(folder textutil host allfix screen run)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(source ${sources})
    set(allowed ${allowed_${folder}})
    if(source MATCHES "_test\\.cc$" OR source MATCHES "/testing/")
      list(APPEND allowed tests)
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
