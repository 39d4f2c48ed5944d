# Cross-building for 32-bit ARM Linux with hardware floating point (Debian's
# armhf, as on a Raspberry Pi with a 32-bit system) with Debian's packages
# g++-arm-linux-gnueabihf and libncurses-dev:armhf (dpkg --add-architecture
# armhf; libstdc++6:armhf too, to run the tests), tested under qemu-arm
# (qemu-user):
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(WELKOR_TRIPLE arm-linux-gnueabihf)
set(WELKOR_QEMU_ARCH arm)
set(WELKOR_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
