# The part that the toolchain files for Debian's Linux cross compilers share
# (cmake/linux-aarch64.cmake, linux-armhf.cmake, linux-s390x.cmake); each
# sets WELKOR_TRIPLE (the GNU triple, also Debian's multiarch folder) and
# CMAKE_SYSTEM_PROCESSOR, WELKOR_QEMU_ARCH (qemu-user's name of the
# processor) and WELKOR_LOADER (the dynamic loader's name in /lib), and may
# be given WELKOR_TARGET_ROOT, before including it.
#
# The target's libraries and headers are looked for only under the target's
# roots: the cross compiler's own (/usr/<triple>), Debian's multiarch folders
# (/usr/lib/<triple>, /usr/include/<triple>, from libncurses-dev:<arch>), and
# WELKOR_TARGET_ROOT, a folder of unpacked target packages, when one is
# given. pkg-config reads the target's .pc files only: the host's would link
# the host's libtinfo.
#
# The tests run through qemu-user (Debian's package qemu-user), named as the
# cross-compiling emulator. It is started by name: nothing is registered with
# the kernel to run foreign programs.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${WELKOR_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${WELKOR_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${WELKOR_TRIPLE})

# The cache keeps the root for try_compile's projects and later runs.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WELKOR_TARGET_ROOT)
set(WELKOR_TARGET_ROOT "${WELKOR_TARGET_ROOT}" CACHE PATH
    "A folder of unpacked packages of the target (dpkg -x), besides the cross compiler's root")
set(roots /usr/${WELKOR_TRIPLE} /)
set(pkgconfig /usr/lib/${WELKOR_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
if(WELKOR_TARGET_ROOT)
  list(PREPEND roots ${WELKOR_TARGET_ROOT})
  set(pkgconfig ${WELKOR_TARGET_ROOT}/usr/lib/${WELKOR_TRIPLE}/pkgconfig:${pkgconfig})
  # The unpacked libraries' own dependencies (libc) are the cross
  # compiler's; their headers and libraries are searched as the system's.
  set(CMAKE_CXX_FLAGS_INIT "-isystem ${WELKOR_TARGET_ROOT}/usr/include")
  set(CMAKE_EXE_LINKER_FLAGS_INIT
      "-L${WELKOR_TARGET_ROOT}/usr/lib/${WELKOR_TRIPLE} -Wl,-rpath-link,${WELKOR_TARGET_ROOT}/usr/lib/${WELKOR_TRIPLE}")
endif()
set(CMAKE_FIND_ROOT_PATH ${roots})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${pkgconfig})
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# qemu-user starts the target's programs with the host's paths: with the
# multiarch C library installed (libc6:<arch>, which libncurses-dev:<arch>
# brings), through the target's dynamic loader in /lib; with unpacked
# packages, through the loader among them, told where their libraries are.
# (qemu's -L would serve every absolute path from the target's root first,
# "/" included, and a walk from the root down would then find nothing.)
find_program(WELKOR_QEMU qemu-${WELKOR_QEMU_ARCH})
if(WELKOR_QEMU AND WELKOR_TARGET_ROOT)
  set(libraries ${WELKOR_TARGET_ROOT}/lib/${WELKOR_TRIPLE}:${WELKOR_TARGET_ROOT}/usr/lib/${WELKOR_TRIPLE})
  # The locales too are the target's (their files are in its byte order).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WELKOR_QEMU} -E LOCPATH=${WELKOR_TARGET_ROOT}/usr/lib/locale
      ${WELKOR_TARGET_ROOT}/lib/${WELKOR_LOADER} --library-path ${libraries})
elseif(WELKOR_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WELKOR_QEMU})
endif()
