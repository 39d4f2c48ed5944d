# Cross-building for IBM Z Linux (Debian's s390x, a big-endian system) with
# Debian's package g++-s390x-linux-gnu, tested under qemu-s390x (qemu-user).
# The target's ncurses (and libfaketime, for the dated tests) come unpacked
# into a folder of their own, WELKOR_TARGET_ROOT, with the C library and the
# locales they run with (a multiarch install of them can lag behind the
# host's C library, and the host's locale files are in its byte order):
#
#   tools/target_root.sh s390x-root s390x libc6 libc-bin libgcc-s1 libstdc++6 \
#     libtinfo6 libncurses6 libncursesw6 libncurses-dev libfaketime
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/linux-s390x.cmake \
#     -DWELKOR_TARGET_ROOT="$PWD/s390x-root"
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(WELKOR_TRIPLE s390x-linux-gnu)
set(WELKOR_QEMU_ARCH s390x)
set(WELKOR_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
