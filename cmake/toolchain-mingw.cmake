# Cross-build for Windows x86-64 with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64). The POSIX thread flavour is used because the
# concurrency tests need std::thread; the module links its GCC, C++ and
# thread runtimes statically, so only the C runtime and KERNEL32 remain as
# imports (checked by tests/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SWEEPCOMB_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${SWEEPCOMB_MINGW_PREFIX}-gcc-posix ${SWEEPCOMB_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SWEEPCOMB_MINGW_PREFIX}-g++-posix ${SWEEPCOMB_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${SWEEPCOMB_MINGW_PREFIX}-windres)
find_program(SWEEPCOMB_OBJDUMP NAMES ${SWEEPCOMB_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${SWEEPCOMB_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine, headless, in a prefix of their own (see
# tests/windows/wine-run.sh).
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh ABSOLUTE)

# Programs (tests, tools) carry their runtimes too, so that they run from the
# build folder without MinGW DLLs on the path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
