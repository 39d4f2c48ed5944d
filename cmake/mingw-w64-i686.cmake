# Cross-building the 32-bit Windows programs (for 32-bit Windows, which runs
# no 64-bit program) on Debian with mingw-w64 (the packages
# g++-mingw-w64-i686-posix and mingw-w64), run and tested under wine with
# wine32 (dpkg --add-architecture i386; wine32:i386):
#
#   cmake -S . -B build-windows-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WELKOR_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
