// Four floats side by side, in the compiler's portable vector form, for the
// engine's parallel steps on x86-64 (SSE2) and AArch64 (Advanced SIMD).
//
// Why the bits stay those of the scalar steps: every operator here works
// lane by lane as the one IEEE single-precision operation it names (+, -, *,
// compares, bit masks), rounded to nearest like the scalar instruction, and
// the code states each operation in the scalar order. The compiler may not
// fuse a product into a sum (contraction is off for every translation unit)
// nor reorder (no fast math). Flushing denormals reaches the vector units
// too: MXCSR governs SSE, and on AArch64 FPCR.FZ governs the vector
// instructions as it does the scalar ones.
//
// Builds without such a unit, or with SWEEPCOMB_ENGINE_SCALAR defined (the
// tests build the engine so to compare the two), use the scalar steps.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if !defined(SWEEPCOMB_ENGINE_SCALAR) && (defined(__SSE2__) || defined(__aarch64__))
#define SWEEPCOMB_VEC4 1

using f32x4 = float __attribute__((vector_size(16)));
using i32x4 = int32_t __attribute__((vector_size(16)));  // compares give 0 or -1 per lane

inline f32x4 vec4_splat(float v) { return f32x4{v, v, v, v}; }
inline i32x4 vec4_splat_bits(uint32_t v) {
    const auto s = static_cast<int32_t>(v);
    return i32x4{s, s, s, s};
}
inline f32x4 vec4_load(const float* p) {
    f32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void vec4_store(float* p, f32x4 v) { std::memcpy(p, &v, sizeof v); }
// The same 128 bits seen as the other type (no conversion).
inline i32x4 vec4_bits(f32x4 v) { return std::bit_cast<i32x4>(v); }
inline f32x4 vec4_float(i32x4 v) { return std::bit_cast<f32x4>(v); }
// Every lane of a compare's result is true.
inline bool vec4_all(i32x4 m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

// The comb's four lanes (see dsp/engine.cpp, comb_chunk_lanes).
struct lanes4 {
    static constexpr int n = 4;
    using f = f32x4;
    using i = i32x4;
    static f splat(float v) { return vec4_splat(v); }
    static i splat_int(int32_t v) { return i{v, v, v, v}; }
    static i iota() { return i{0, 1, 2, 3}; }
    static f ramp() { return f{1.0f, 2.0f, 3.0f, 4.0f}; }
    static f load(const float* p) { return vec4_load(p); }
    static void store(float* p, f v) { vec4_store(p, v); }
    // Truncation toward zero (cvttps2dq, fcvtzs), as the scalar cast.
    static i trunc(f v) { return __builtin_convertvector(v, i); }
    static f to_float(i v) { return __builtin_convertvector(v, f); }
    static i bits(f v) { return vec4_bits(v); }
    static f from_bits(i v) { return vec4_float(v); }
    static f gather(const float* base, i idx) { return f{base[idx[0]], base[idx[1]], base[idx[2]], base[idx[3]]}; }
    static void gather2(const float* base, int32_t, i ie, i ib, f& e, f& b) {
        e = gather(base, ie);
        b = gather(base, ib);
    }
    static bool all(i m) { return vec4_all(m); }
    static i non_finite(f v) { return (bits(v) & splat_int(0x7F800000)) == splat_int(0x7F800000); }
    static bool none(i m) { return (m[0] | m[1] | m[2] | m[3]) == 0; }
    // {first, v[0], v[1], v[2]}: each lane's predecessor.
    static f shift_in(f v, float first) {
        f r = __builtin_shufflevector(v, v, 0, 0, 1, 2);
        r[0] = first;
        return r;
    }
};
#endif
