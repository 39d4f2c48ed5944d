# welkor_folder([TEST_ONLY] [ALONE file...]): the sources of one folder of the
# tree.
#   foo.cc           -> welkor_core (the program's code)
#   foo_test.cc      -> welkor_tests
#   testing/*.cc     -> welkor_testsupport (helpers for the tests and the
#                       tools, without GoogleTest; their *_test.cc go to
#                       welkor_tests), or welkor_sampledata for those that
#                       WELKOR_SAMPLE_SOURCES lists (what the sample
#                       generator needs)
#   main.cc          -> left to the folder's own CMakeLists
# Host platform siblings: foo_posix.cc (and foo_posix_test.cc) are built on
# POSIX hosts only, foo_win32.cc (foo_win32_test.cc) on Windows only; every
# other file is shared and must build on both.
# TEST_ONLY: every source of the folder, its testing/ included, belongs to
# welkor_tests (the end-to-end tests and their fixtures, which may use
# GoogleTest).
# Without the tests (BUILD_TESTING off) nothing goes to welkor_tests.
#
# Unity builds (CMAKE_UNITY_BUILD, on by default): the sources of a folder
# are compiled together in groups of at most WELKOR_UNITY_GROUP_SIZE files
# of one kind, so that no group mixes folders. A file named after ALONE
# (one whose system headers define macros with everyday names) is compiled
# in a group of its own.
set(WELKOR_UNITY_GROUP_SIZE 16 CACHE STRING "Most source files of one folder compiled together in a unity build")

# _welkor_unity_groups(KIND FOLDER ALONE SOURCES...): the sources' unity groups.
function(_welkor_unity_groups kind folder alone)
  set(index 0)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    if(name IN_LIST alone)
      set(group ${folder}-${name})
    else()
      math(EXPR chunk "${index} / ${WELKOR_UNITY_GROUP_SIZE}")
      set(group ${folder}-${kind}-${chunk})
      math(EXPR index "${index} + 1")
    endif()
    set_property(SOURCE ${source} TARGET_DIRECTORY welkor_core PROPERTY UNITY_GROUP ${group})
  endforeach()
endfunction()

function(welkor_folder)
  cmake_parse_arguments(PARSE_ARGV 0 arg "TEST_ONLY" "" "ALONE")
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cc)
  file(GLOB supportTests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*_test.cc)
  list(REMOVE_ITEM all ${CMAKE_CURRENT_SOURCE_DIR}/main.cc)
  if(WIN32)
    set(otherHost posix)
  else()
    set(otherHost win32)
  endif()
  foreach(sources all tests support supportTests)
    list(FILTER ${sources} EXCLUDE REGEX "_${otherHost}(_test)?\\.cc$")
  endforeach()
  if(arg_TEST_ONLY)
    set(tests ${all} ${support})
    set(all "")
    set(support "")
  elseif(supportTests)
    list(REMOVE_ITEM support ${supportTests})
    list(APPEND tests ${supportTests})
  endif()
  set(sample "")
  foreach(source ${support})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST WELKOR_SAMPLE_SOURCES)
      list(APPEND sample ${source})
    endif()
  endforeach()
  if(sample)
    list(REMOVE_ITEM support ${sample})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(tests)
    list(REMOVE_ITEM all ${tests})
    if(TARGET welkor_test_objects)
      target_sources(welkor_test_objects PRIVATE ${tests})
      _welkor_unity_groups(tests ${folder} "${arg_ALONE}" ${tests})
    endif()
  endif()
  if(all)
    target_sources(welkor_core PRIVATE ${all})
    _welkor_unity_groups(core ${folder} "${arg_ALONE}" ${all})
  endif()
  if(support)
    target_sources(welkor_testsupport PRIVATE ${support})
    _welkor_unity_groups(support ${folder} "${arg_ALONE}" ${support})
  endif()
  if(sample)
    target_sources(welkor_sampledata PRIVATE ${sample})
    _welkor_unity_groups(sample ${folder} "${arg_ALONE}" ${sample})
  endif()
endfunction()
