# Cross-build for Linux on 64-bit ARM with Debian's g++-aarch64-linux-gnu.
# Test programs run under qemu-user (this machine has no binfmt registration,
# so CMake starts them through the emulator).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SWEEPCOMB_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${SWEEPCOMB_CROSS_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SWEEPCOMB_CROSS_PREFIX}-g++ REQUIRED)
find_program(SWEEPCOMB_OBJDUMP NAMES ${SWEEPCOMB_CROSS_PREFIX}-objdump)
find_program(SWEEPCOMB_NM NAMES ${SWEEPCOMB_CROSS_PREFIX}-nm)

set(CMAKE_FIND_ROOT_PATH /usr/${SWEEPCOMB_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The renderer's libsndfile is Debian's arm64 package, installed through
# multiarch into /usr/lib/aarch64-linux-gnu, outside the cross C library's
# root: libraries are looked for in both, and the target's own pkg-config
# (from pkgconf:arm64) reads the arm64 .pc files.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
find_program(PKG_CONFIG_EXECUTABLE NAMES ${SWEEPCOMB_CROSS_PREFIX}-pkg-config REQUIRED)

# The emulated programs load Debian's own arm64 runtime (libc6:arm64,
# libstdc++6:arm64, libsndfile1:arm64 and what it needs), all from
# /lib/aarch64-linux-gnu, as on an arm64 machine. A root of
# /usr/aarch64-linux-gnu would give them that folder's loader with the
# multiarch C library that the loader finds first: two builds of glibc.
find_program(SWEEPCOMB_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SWEEPCOMB_QEMU} -L /)
# Emulated code runs many times slower: the exhaustive tests take a sample.
set(SWEEPCOMB_TESTS_EMULATED ON)
