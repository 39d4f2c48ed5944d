# welkor_folder([TEST_ONLY]): the sources of one folder of the tree.
#   foo.cc           -> welkor_core (the program's code)
#   foo_test.cc      -> welkor_tests
#   testing/*.cc     -> welkor_testsupport (helpers for the tests and the
#                       tools, without GoogleTest; their *_test.cc go to
#                       welkor_tests)
#   main.cc          -> left to the folder's own CMakeLists
# Host platform siblings: foo_posix.cc (and foo_posix_test.cc) are built on
# POSIX hosts only, foo_win32.cc (foo_win32_test.cc) on Windows only; every
# other file is shared and must build on both.
# TEST_ONLY: every source of the folder, its testing/ included, belongs to
# welkor_tests (the end-to-end tests and their fixtures, which may use
# GoogleTest).
# Without the tests (BUILD_TESTING off) nothing goes to welkor_tests.
function(welkor_folder)
  cmake_parse_arguments(PARSE_ARGV 0 arg "TEST_ONLY" "" "")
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
  if(tests)
    list(REMOVE_ITEM all ${tests})
    if(TARGET welkor_tests)
      target_sources(welkor_tests PRIVATE ${tests})
    endif()
  endif()
  if(all)
    target_sources(welkor_core PRIVATE ${all})
  endif()
  if(support)
    target_sources(welkor_testsupport PRIVATE ${support})
  endif()
endfunction()
