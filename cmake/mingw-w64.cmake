# The part that the toolchain files for mingw-w64 share
# (cmake/mingw-w64-x86_64.cmake, mingw-w64-i686.cmake); each sets
# CMAKE_SYSTEM_PROCESSOR and WELKOR_TRIPLE before including it.
#
# The programs are linked statically: they import only Windows's own DLLs.
# GoogleTest is built from its source (WELKOR_GTEST_SOURCE_DIR, Debian's
# googletest package by default), and the tests run through wine, the
# cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${WELKOR_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WELKOR_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WELKOR_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WELKOR_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine without its debugging chatter on the programs' standard error; the
# prefix (WINEPREFIX) and a persistent server are the caller's. Wine runs
# 32-bit programs with wine32 (wine32:i386) installed beside wine64.
find_program(WELKOR_WINE wine)
if(WELKOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all ${WELKOR_WINE})
endif()
