# Compile flags of the module's own code.
#
# The DSP is exact to the bit in single precision, one IEEE operation at a
# time: contraction into fused multiply-adds is off, and nothing here may turn
# on fast math, the "O-fast" level or host-specific instruction sets (all
# change the bits).
#
# Warnings are errors in every target of our own (the modules, tests, tools,
# benchmarks, fuzz targets), in every preset: the build stays at zero
# warnings and notes, so a new one cannot go unseen. Third-party headers come
# in as system headers (imported targets, SYSTEM), where none is reported.
set(SWEEPCOMB_WARNINGS
  -Wall -Wextra -Wshadow -Wdouble-promotion -Wfloat-conversion -Werror
  -Werror=missing-field-initializers -Werror=return-type)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND SWEEPCOMB_WARNINGS -Werror=reorder-init-list)
endif()

add_compile_options(-ffp-contract=off)

function(sweepcomb_module_flags target)
  target_compile_options(${target} PRIVATE ${SWEEPCOMB_WARNINGS}
    -fvisibility=hidden -fvisibility-inlines-hidden -fno-exceptions -fno-rtti)
  if(NOT WIN32 AND NOT APPLE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique symbols would pin the module in memory after dlclose.
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()

# Sanitizer builds (chosen by the presets).
set(SWEEPCOMB_SANITIZE "" CACHE STRING "address,undefined | thread | empty")
if(SWEEPCOMB_SANITIZE)
  set(sweepcomb_sanitize ${SWEEPCOMB_SANITIZE})
  # GCC leaves float-to-integer overflow out of "undefined"; no conversion in
  # the module may overflow, so check it as clang does.
  if(SWEEPCOMB_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    string(APPEND sweepcomb_sanitize ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${sweepcomb_sanitize} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${sweepcomb_sanitize})
endif()

# A program that the build or the tests run under Wine carries the mark that
# tells tests/windows/wine-run.sh it was started (see started_mark.cpp there).
function(sweepcomb_emulated_program target)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/windows/started_mark.cpp)
  endif()
endfunction()
