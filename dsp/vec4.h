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
#endif
