// AArch64: the FPCR bit FZ (bit 24). On AArch64 it flushes denormal inputs
// and results alike, as FTZ and DAZ together do on x86-64. Included through
// dsp/fp_env.h.
#pragma once

#include <cstdint>

using fp_env_state = uint64_t;

inline constexpr uint64_t fp_env_flush_bits = uint64_t{1} << 24;  // FZ

inline uint64_t fp_env_read_fpcr() {
    uint64_t v;
    __asm__ volatile("mrs %0, fpcr" : "=r"(v));
    return v;
}

inline void fp_env_write_fpcr(uint64_t v) { __asm__ volatile("msr fpcr, %0" : : "r"(v)); }

// Sets FZ for this thread; returns the setting to give back. Writing FPCR
// may serialise the pipeline, so a host that already flushes pays nothing.
inline fp_env_state fp_env_flush_denormals() {
    const uint64_t before = fp_env_read_fpcr();
    if ((before & fp_env_flush_bits) == 0) fp_env_write_fpcr(before | fp_env_flush_bits);
    return before;
}

// x * g as x86-64 gives it with denormals flushed, for |g| <= 2^126 (a gain
// or a fraction): flushed only when the rounded product is below 2^-126. A
// non-zero product is the same on both. A zero one is taken again with g
// doubled (exact), where the tiny case lies one binade higher: a product
// that rounds up to 2^-126 now rounds to 2^-125 without being flushed and
// halves back exactly; every other one gives the zero again, with its sign.
static inline float fp_env_mul_as_x86(float x, float g) {
    const float p = x * g;
    const float again = (x * (g + g)) * 0.5f;
    return p == 0.0f ? again : p;
}

// fp_env_mul_as_x86 lane by lane, for four lanes of the compiler's vector
// form (dsp/lanes4.h).
template <class V>
static inline V fp_env_mul_as_x86_lanes(V x, V g) {
    const V p = x * g;
    const V again = (x * (g + g)) * 0.5f;
    return p == 0.0f ? again : p;
}

// Gives FZ back its value from before; every other bit (rounding mode,
// default NaN, the half-precision flush) stays as it is.
inline void fp_env_restore(fp_env_state before) {
    if ((before & fp_env_flush_bits) != 0) return;
    fp_env_write_fpcr(fp_env_read_fpcr() & ~fp_env_flush_bits);
}
