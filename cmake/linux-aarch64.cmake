# Cross-building for 64-bit ARM Linux (Debian's arm64, as on a Raspberry Pi
# with a 64-bit system) with Debian's packages g++-aarch64-linux-gnu and
# libncurses-dev:arm64 (dpkg --add-architecture arm64; libstdc++6:arm64 too,
# to run the tests), tested under qemu-aarch64 (qemu-user):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WELKOR_TRIPLE aarch64-linux-gnu)
set(WELKOR_QEMU_ARCH aarch64)
set(WELKOR_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
