// The calling thread's floating-point control word, read and written raw, for
// tests of what the processor does to it.
#pragma once

#include <cstdint>

#include "dsp/fp_env.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>

inline uint64_t fp_control_read() { return _mm_getcsr(); }
inline void fp_control_write(uint64_t v) { _mm_setcsr(static_cast<unsigned int>(v)); }
// FTZ and DAZ each alone and together, and round toward zero.
inline constexpr uint64_t fp_control_host_settings[] = {0, 0x8000, 0x40, 0x8040, 0x6000};
// Bits a host may have set that the tests clear first: FTZ, DAZ, rounding.
inline constexpr uint64_t fp_control_cleared = 0xE040;
// The exception flags live in MXCSR too; a block may raise them.
inline constexpr uint64_t fp_control_flags = 0x3F;
#elif defined(__aarch64__)
inline uint64_t fp_control_read() { return fp_env_read_fpcr(); }
inline void fp_control_write(uint64_t v) { fp_env_write_fpcr(v); }
// FZ off and on, and round toward zero (RMode 0b11, bits 22 and 23).
inline constexpr uint64_t fp_control_host_settings[] = {0, 1u << 24, 3u << 22, (1u << 24) | (3u << 22)};
inline constexpr uint64_t fp_control_cleared = (1u << 24) | (3u << 22);
// The exception flags live in FPSR, not here.
inline constexpr uint64_t fp_control_flags = 0;
#endif
