# Cross-build for Linux on 64-bit ARM with Debian's g++-aarch64-linux-gnu.
# Test programs run under qemu-user with the cross C library as their root
# (this machine has no binfmt registration, so CMake starts them through the
# emulator).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SWEEPCOMB_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${SWEEPCOMB_CROSS_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SWEEPCOMB_CROSS_PREFIX}-g++ REQUIRED)
find_program(SWEEPCOMB_OBJDUMP NAMES ${SWEEPCOMB_CROSS_PREFIX}-objdump)
find_program(SWEEPCOMB_NM NAMES ${SWEEPCOMB_CROSS_PREFIX}-nm)

set(CMAKE_FIND_ROOT_PATH /usr/${SWEEPCOMB_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SWEEPCOMB_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
# The guest's libraries are the cross toolchain's, the same glibc as its
# loader: where Debian's arm64 multiarch libraries are installed too, the
# loader would otherwise take their libc from the host's ld.so.cache, a
# different build of glibc than the loader itself, and every program that
# starts a thread hangs in pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR ${SWEEPCOMB_QEMU} -L /usr/${SWEEPCOMB_CROSS_PREFIX}
    -E LD_LIBRARY_PATH=/usr/${SWEEPCOMB_CROSS_PREFIX}/lib)
# Emulated code runs many times slower: the exhaustive tests take a sample.
set(SWEEPCOMB_TESTS_EMULATED ON)
