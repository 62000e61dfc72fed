// Bit-level approximations every DSP module rests on: reciprocal, truncation,
// floor, ceiling and a sine of a phase in cycles. Each is a fixed sequence of
// single-precision operations, so results are reproducible to the bit.
// Names: dh_ marks the design's DSP modules, dh_approx_ this one's primitives.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__FAST_MATH__)
#error "sweepcomb's DSP is bit-exact IEEE single precision; build without -ffast-math/-Ofast"
#endif

inline constexpr uint32_t dh_approx_recip_seed = 0x7EF0E840u;

inline uint32_t dh_approx_bits(float x) { return std::bit_cast<uint32_t>(x); }
inline float dh_approx_float(uint32_t u) { return std::bit_cast<float>(u); }
inline float dh_approx_abs(float x) { return dh_approx_float(dh_approx_bits(x) & 0x7FFFFFFFu); }

// About 1/x, relative error below 1.3e-5, for x positive, finite and normal.
inline float dh_approx_recip(float x) {
    float r = dh_approx_float(dh_approx_recip_seed - dh_approx_bits(x));
    r = (r + r) - ((x * r) * r);
    r = (r + r) - ((x * r) * r);
    return r;
}

// x rounded toward zero, for any float (infinities and NaNs unchanged).
inline float dh_approx_trunc(float x) {
    const uint32_t u = dh_approx_bits(x);
    const int32_t e = static_cast<int32_t>((u >> 23) & 0xFFu);
    int32_t s = 150 - e;
    s = s > 23 ? 23 : s;
    s = s < 0 ? 0 : s;
    uint32_t m = e < 127 ? 0x80000000u : 0xFFFFFFFFu;
    m = (m >> s) << s;
    return dh_approx_float(u & m);
}

// Largest integral float not above x, for any finite float.
inline float dh_approx_floor(float x) {
    const float t = dh_approx_trunc(x);
    const float d = x - t;
    const bool down = (dh_approx_bits(d) & dh_approx_bits(t) & 0x80000000u) != 0;
    return t - (down ? 1.0f : 0.0f);
}

// Smallest integral float not below x, for any finite float.
inline float dh_approx_ceil(float x) {
    const float t = dh_approx_trunc(x);
    const float d = t - x;
    const bool up = (dh_approx_bits(d) & ~dh_approx_bits(t) & 0x80000000u) != 0;
    return t + (up ? 1.0f : 0.0f);
}

inline constexpr float dh_approx_half_pi = 1.5707964f;   // 0x3FC90FDB
inline constexpr float dh_approx_sin_c1 = 0.11073982f;   // 0x3DE2CB8F
inline constexpr float dh_approx_sin_c0 = -0.05738534f;  // 0xBD6B0CE4

// About sin(2 pi x) for a phase x in cycles: within [-1, 1], absolute error
// below 0.011, any finite x. A cubic on the quarter wave, mirrored.
inline float dh_approx_sin_cycle(float x) {
    x = x - dh_approx_floor(x);
    const float y = (x + x) - 1.0f;
    const float ay = dh_approx_abs(y);
    const float z = dh_approx_abs((ay + ay) - 1.0f);
    const float w = dh_approx_half_pi - (z * dh_approx_half_pi);
    const float p = ((dh_approx_sin_c0 - (w * dh_approx_sin_c1)) * (w * w)) + w;
    return (dh_approx_bits(y) & 0x80000000u) ? p : -p;
}
