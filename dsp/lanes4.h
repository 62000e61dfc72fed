// Four lanes: the lane vocabulary (dsp/lanes.h) in the compiler's portable
// vector form, which GCC and clang build to SSE2 on x86-64 and to Advanced
// SIMD on AArch64. Builds without either (or with SWEEPCOMB_ENGINE_SCALAR,
// as the tests build the engine once) have no four-lane form.
#pragma once

#include <cstdint>

#include "dsp/fp_env.h"
#include "dsp/lanes.h"

#if !defined(SWEEPCOMB_ENGINE_SCALAR) && (defined(__SSE2__) || defined(__aarch64__))
#define SWEEPCOMB_LANES4 1

namespace {

struct lanes4 {
    static constexpr int n = 4;
    using f = float __attribute__((vector_size(16)));
    using i = int32_t __attribute__((vector_size(16)));  // compares give 0 or -1 per lane
    static f load(const float* p) {
        f v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(float* p, f v) { __builtin_memcpy(p, &v, sizeof v); }
    static f splat(float v) { return f{v, v, v, v}; }
    static i splat_int(int32_t v) { return i{v, v, v, v}; }
    static i iota() { return i{0, 1, 2, 3}; }
    static f ramp() { return f{1.0f, 2.0f, 3.0f, 4.0f}; }
#if defined(__aarch64__)
    static f mul_as_x86(f a, f b) { return fp_env_mul_as_x86_lanes(a, b); }
#else
    static f mul_as_x86(f a, f b) { return a * b; }
#endif
    static i lt(f a, f b) { return a < b; }
    static i le(f a, f b) { return a <= b; }
    static i eq(i a, i b) { return a == b; }
    static f select(i m, f a, f b) { return m != 0 ? a : b; }
    static bool all(i m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }
    static bool none(i m) { return (m[0] | m[1] | m[2] | m[3]) == 0; }
    static i bits(f v) { return __builtin_bit_cast(i, v); }
    static f from_bits(i v) { return __builtin_bit_cast(f, v); }
    // cvttps2dq, fcvtzs: truncation toward zero, as the scalar cast.
    static i trunc(f v) { return __builtin_convertvector(v, i); }
    static f to_float(i v) { return __builtin_convertvector(v, f); }
    static f shift_in(f v, float first) {
        f r = __builtin_shufflevector(v, v, 0, 0, 1, 2);
        r[0] = first;
        return r;
    }
    static float last(f v) { return v[3]; }
    static f gather(const float* base, i idx) { return f{base[idx[0]], base[idx[1]], base[idx[2]], base[idx[3]]}; }
    static void gather2(const float* base, int32_t, i ie, i ib, f& e, f& b) {
        e = gather(base, ie);
        b = gather(base, ib);
    }
};
static_assert(lane_form<lanes4>);

}  // namespace
#endif
