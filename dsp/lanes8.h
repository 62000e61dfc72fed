// Eight lanes: the lane vocabulary (dsp/lanes.h) in AVX2 intrinsics, for
// the one unit built for AVX2 without FMA (dsp/engine_lanes8.cpp), which the
// engine runs only on processors that have it. The wrappers give the
// intrinsics the operators the path is written with.
#pragma once

#if !defined(__AVX2__) || defined(__FMA__)
#error "dsp/lanes8.h is for the unit built with -mavx2 -mno-fma alone"
#endif

#include <immintrin.h>

#include <cstdint>

#include "dsp/lanes.h"

namespace {

struct f32x8 {
    __m256 v;
};
struct i32x8 {
    __m256i v;
};

f32x8 operator+(f32x8 a, f32x8 b) { return {_mm256_add_ps(a.v, b.v)}; }
f32x8 operator-(f32x8 a, f32x8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
f32x8 operator*(f32x8 a, f32x8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
i32x8 operator+(i32x8 a, i32x8 b) { return {_mm256_add_epi32(a.v, b.v)}; }
i32x8 operator-(i32x8 a, i32x8 b) { return {_mm256_sub_epi32(a.v, b.v)}; }
i32x8 operator&(i32x8 a, i32x8 b) { return {_mm256_and_si256(a.v, b.v)}; }
i32x8 operator|(i32x8 a, i32x8 b) { return {_mm256_or_si256(a.v, b.v)}; }
i32x8 operator^(i32x8 a, i32x8 b) { return {_mm256_xor_si256(a.v, b.v)}; }
i32x8 operator~(i32x8 a) { return {_mm256_xor_si256(a.v, _mm256_set1_epi32(-1))}; }

struct lanes8 {
    static constexpr int n = 8;
    using f = f32x8;
    using i = i32x8;
    static f load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static void store(float* p, f v) { _mm256_storeu_ps(p, v.v); }
    static f splat(float v) { return {_mm256_set1_ps(v)}; }
    static i splat_int(int32_t v) { return {_mm256_set1_epi32(v)}; }
    static i iota() { return {_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)}; }
    static f ramp() { return {_mm256_setr_ps(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f)}; }
    // x86-64 itself: the plain product.
    static f mul_as_x86(f a, f b) { return a * b; }
    // Ordered, non-signalling: false for a NaN, as the scalar compares.
    static i lt(f a, f b) { return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ))}; }
    static i le(f a, f b) { return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ))}; }
    static i eq(i a, i b) { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
    static f select(i m, f a, f b) { return {_mm256_blendv_ps(b.v, a.v, _mm256_castsi256_ps(m.v))}; }
    static bool all(i m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m.v)) == 0xFF; }
    static bool none(i m) { return _mm256_testz_si256(m.v, m.v) != 0; }
    static i bits(f v) { return {_mm256_castps_si256(v.v)}; }
    static f from_bits(i v) { return {_mm256_castsi256_ps(v.v)}; }
    // vcvttps2dq: truncation toward zero, as the scalar cast.
    static i trunc(f v) { return {_mm256_cvttps_epi32(v.v)}; }
    static f to_float(i v) { return {_mm256_cvtepi32_ps(v.v)}; }
    static f shift_in(f v, float first) {
        const __m256 moved = _mm256_permutevar8x32_ps(v.v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
        return {_mm256_blend_ps(moved, _mm256_set1_ps(first), 1)};
    }
    static float last(f v) { return _mm_cvtss_f32(_mm256_extractf128_ps(_mm256_permute_ps(v.v, 0xFF), 1)); }
    // Lane k of the 16 floats lo:hi, for idx in [0, 16).
    static f select16(__m256 lo, __m256 hi, __m256i idx) {
        const __m256 a = _mm256_permutevar8x32_ps(lo, idx);
        const __m256 b = _mm256_permutevar8x32_ps(hi, idx);
        return {_mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28)))};
    }
    static f gather(const float* base, i idx) { return {_mm256_i32gather_ps(base, idx.v, 4)}; }
    // The comb's two taps lie close together (the delay moves far less than
    // a cell per sample), so when all sixteen reads fall in one window of
    // 16 cells, two loads and four permutes stand in for the two gathers.
    static void gather2(const float* base, int32_t newest, i ie, i ib, f& e, f& b) {
        const int32_t lo = _mm256_cvtsi256_si32(ie.v) - 4;
        if (lo >= 0 && lo + 16 <= newest + 8) {
            const i rel_e = ie - splat_int(lo);
            const i rel_b = ib - splat_int(lo);
            const i outside = (rel_e | rel_b) & splat_int(~15);
            if (none(outside)) {
                const __m256 w0 = _mm256_loadu_ps(base + lo);
                const __m256 w1 = _mm256_loadu_ps(base + lo + 8);
                e = select16(w0, w1, rel_e.v);
                b = select16(w0, w1, rel_b.v);
                return;
            }
        }
        e = gather(base, ie);
        b = gather(base, ib);
    }
};
static_assert(lane_form<lanes8>);

}  // namespace
