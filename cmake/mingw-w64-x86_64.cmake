# Cross-building the 64-bit Windows programs on Debian with mingw-w64 (the
# packages g++-mingw-w64-x86-64-posix and mingw-w64), run and tested under
# wine:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WELKOR_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
