# GoogleTest built along with the tests from its source, where no build of it
# for the target exists (cross-compiling): GTest::gtest and GTest::gtest_main
# as find_package(GTest) gives them (GoogleTest defines both names itself).
set(WELKOR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source, built for cross-compiled tests")
if(EXISTS ${WELKOR_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # SYSTEM: warnings in its headers are not ours.
  add_subdirectory(${WELKOR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(GTest_FOUND TRUE)
else()
  set(GTest_FOUND FALSE)
endif()
