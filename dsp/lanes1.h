// One lane: the lane vocabulary (dsp/lanes.h) over plain floats, for the
// samples after a chunk's last full group, for low sample rates where the
// feedback tap lies closer than a vector's width, and for builds without a
// vector unit. Internal to every unit that includes it, like the path
// templates (see dsp/engine_lanes8.cpp).
#pragma once

#include <cstdint>

#include "dsp/fp_env.h"
#include "dsp/lanes.h"

namespace {

struct lanes1 {
    static constexpr int n = 1;
    using f = float;
    using i = int32_t;
    static f load(const float* p) { return *p; }
    static void store(float* p, f v) { *p = v; }
    static f splat(float v) { return v; }
    static i splat_int(int32_t v) { return v; }
    static i iota() { return 0; }
    static f ramp() { return 1.0f; }
    static f mul_as_x86(f a, f b) { return fp_env_mul_as_x86(a, b); }
    static i lt(f a, f b) { return a < b ? -1 : 0; }
    static i le(f a, f b) { return a <= b ? -1 : 0; }
    static i eq(i a, i b) { return a == b ? -1 : 0; }
    static f select(i m, f a, f b) { return m != 0 ? a : b; }
    static bool all(i m) { return m != 0; }
    static bool none(i m) { return m == 0; }
    static i bits(f v) { return __builtin_bit_cast(int32_t, v); }
    static f from_bits(i v) { return __builtin_bit_cast(float, v); }
    static i trunc(f v) { return static_cast<int32_t>(v); }
    static f to_float(i v) { return static_cast<float>(v); }
    static f shift_in(f, float first) { return first; }
    static float last(f v) { return v; }
    static void gather2(const float* base, int32_t, i ie, i ib, f& e, f& b) {
        e = base[ie];
        b = base[ib];
    }
};
static_assert(lane_form<lanes1>);

}  // namespace
