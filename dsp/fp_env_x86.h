// x86-64: the MXCSR bits FTZ (flush results) and DAZ (treat denormal inputs
// as zero). Included through dsp/fp_env.h.
#pragma once

#include <xmmintrin.h>

using fp_env_state = unsigned int;

inline constexpr unsigned int fp_env_flush_bits = 0x8040u;  // FTZ (bit 15) and DAZ (bit 6)

// Sets FTZ and DAZ for this thread; returns the setting to give back.
// Loading MXCSR stalls the pipeline, so a host that already flushes pays
// nothing.
inline fp_env_state fp_env_flush_denormals() {
    const unsigned int before = _mm_getcsr();
    if ((before & fp_env_flush_bits) != fp_env_flush_bits) _mm_setcsr(before | fp_env_flush_bits);
    return before;
}

// x * g: x86-64 is the reference every platform follows (see dsp/fp_env.h).
// Static, as its lane form in dsp/fp_env_arm64.h: a unit built for another
// instruction set keeps its own copy (see dsp/engine_lanes8.cpp).
static inline float fp_env_mul_as_x86(float x, float g) { return x * g; }

// Gives FTZ and DAZ back their values from before, each on its own; every
// other bit (the exception flags the block raised included) stays as it is.
inline void fp_env_restore(fp_env_state before) {
    if ((before & fp_env_flush_bits) == fp_env_flush_bits) return;
    _mm_setcsr((_mm_getcsr() & ~fp_env_flush_bits) | (before & fp_env_flush_bits));
}
