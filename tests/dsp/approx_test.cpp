#include "dsp/dh_approx.h"
#include "dsp/dh_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "tests/dsp/test_support.h"

namespace {

// Operands hidden from the optimiser, so the products below happen at run time.
volatile float g_a = 1.0f + 0x1p-12f;
volatile float g_c = -1.0f;

TEST(DspBuild, MultiplyAddIsNotFused) {
    // a*a = 1 + 2^-11 + 2^-24 exactly; rounded on its own it loses the 2^-24
    // (a tie, to even), so the unfused a*a + c is 2^-11; a fused one keeps it.
    const float a = g_a, c = g_c;
    const float r = a * a + c;
    EXPECT_BITS(bits(0x1p-11f), r);
    EXPECT_NE(bits(std::fma(a, a, c)), bits(r));
    // The same shape inside the DSP's own inline code: the smoother step
    // ((v - t) * pole) + t with v - t = a and pole = a.
    dh_smoother_coeffs s{};
    s.pole = a;
    EXPECT_BITS(bits(0x1p-11f), dh_smoother_tick(&s, 0x1p-12f, c));
}

struct approx_case {
    const char* what;
    float (*fn)(float);
    uint32_t in;
    uint32_t out;
};

TEST(DhApprox, WorkedValues) {
    const approx_case cases[] = {
        {"trunc -0.5", dh_approx_trunc, bits(-0.5f), 0x80000000u},
        {"trunc 8388609", dh_approx_trunc, bits(8388609.0f), bits(8388609.0f)},
        {"trunc +inf", dh_approx_trunc, 0x7F800000u, 0x7F800000u},
        {"trunc -inf", dh_approx_trunc, 0xFF800000u, 0xFF800000u},
        {"trunc quiet NaN", dh_approx_trunc, 0x7FC00001u, 0x7FC00001u},
        {"trunc negative NaN", dh_approx_trunc, 0xFFC12345u, 0xFFC12345u},
        {"floor -0.5", dh_approx_floor, bits(-0.5f), bits(-1.0f)},
        {"floor -2", dh_approx_floor, bits(-2.0f), bits(-2.0f)},
        {"floor -0", dh_approx_floor, 0x80000000u, 0x80000000u},
        {"floor 1.5", dh_approx_floor, bits(1.5f), bits(1.0f)},
        {"ceil 88.200005", dh_approx_ceil, bits(88.200005f), bits(89.0f)},
        {"ceil 96.00001", dh_approx_ceil, bits(96.00001f), bits(97.0f)},
        {"ceil 16", dh_approx_ceil, bits(16.0f), bits(16.0f)},
        {"ceil -0.5", dh_approx_ceil, bits(-0.5f), 0x00000000u},
        {"sin 0", dh_approx_sin_cycle, bits(0.0f), 0x00000000u},
        {"sin 0.25", dh_approx_sin_cycle, bits(0.25f), 0x3F800000u},
        {"sin 0.5", dh_approx_sin_cycle, bits(0.5f), 0x80000000u},
        {"sin 0.75", dh_approx_sin_cycle, bits(0.75f), 0xBF800000u},
        {"sin 0.125", dh_approx_sin_cycle, bits(0.125f), 0x3F3243F7u},
        {"sin 0.375", dh_approx_sin_cycle, bits(0.375f), 0x3F3243F7u},
        {"sin 0.625", dh_approx_sin_cycle, bits(0.625f), 0xBF3243F7u},
        {"sin 0.875", dh_approx_sin_cycle, bits(0.875f), 0xBF3243F7u},
        {"sin 1.25", dh_approx_sin_cycle, bits(1.25f), 0x3F800000u},
        {"sin -0.25", dh_approx_sin_cycle, bits(-0.25f), 0xBF800000u},
        {"recip 0.05", dh_approx_recip, bits(0.05f), 0x419FFFFBu},
    };
    for (const approx_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_BITS(c.out, c.fn(from_bits(c.in)));
    }
}

TEST(DhApprox, ConstantsHaveTheirPatterns) {
    EXPECT_EQ(0x7EF0E840u, dh_approx_recip_seed);
    EXPECT_BITS(0x3FC90FDBu, dh_approx_half_pi);
    EXPECT_BITS(0x3DE2CB8Fu, dh_approx_sin_c1);
    EXPECT_BITS(0xBD6B0CE4u, dh_approx_sin_c0);
}

TEST(DhApprox, CutoffOfATimeConstantUsesTheReciprocal) {
    EXPECT_BITS(0x404BB7DDu, 0.15915494f * dh_approx_recip(0.05f));
    // A true division would give a different constant.
    volatile float tau = 0.05f;
    EXPECT_BITS(0x404BB7E4u, 0.15915494f / tau);
}

// Floats that stress the bit-level rounding: zeros, subnormals, the edges of
// the exponent range, and the neighbourhood of 2^23 where fractions vanish.
std::vector<float> edge_floats() {
    std::vector<float> v;
    const float base[] = {0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          from_bits(0x007FFFFFu),
                          std::numeric_limits<float>::min(),
                          0.5f,
                          std::nextafter(1.0f, 0.0f),
                          1.0f,
                          std::nextafter(1.0f, 2.0f),
                          1.5f,
                          2.5f,
                          8388607.5f,
                          8388608.0f,
                          8388609.0f,
                          16777216.0f,
                          1e30f,
                          std::numeric_limits<float>::max()};
    for (float b : base) {
        v.push_back(b);
        v.push_back(-b);
    }
    return v;
}

// Random floats from three spreads: every bit pattern (all binades,
// subnormals included), values up to 2^25, and values near zero.
std::vector<float> sample_floats(uint32_t seed, size_t n) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_real_distribution<float> wide(-33554432.0f, 33554432.0f), narrow(-4.0f, 4.0f);
    std::vector<float> v = edge_floats();
    while (v.size() < n) {
        float x = from_bits(any(rng));
        if (std::isfinite(x)) v.push_back(x);
        v.push_back(wide(rng));
        v.push_back(narrow(rng));
    }
    return v;
}

TEST(DhApprox, TruncFloorCeilAgreeWithTheStandardFunctions) {
    const uint32_t seed = test_seed(20261222u);
    SEED_TRACE(seed);
    int failures = 0;
    for (float x : sample_floats(seed, 3000000)) {
        const uint32_t t = bits(std::trunc(x)), f = bits(std::floor(x));
        // The ceiling's last step adds +0, so a zero result is always +0.
        const float c = std::ceil(x);
        const uint32_t cz = c == 0.0f ? 0u : bits(c);
        if (bits(dh_approx_trunc(x)) != t || bits(dh_approx_floor(x)) != f || bits(dh_approx_ceil(x)) != cz) {
            ADD_FAILURE() << std::hexfloat << "x = " << x << std::hex << " (0x" << bits(x) << ")";
            if (++failures == 10) return;
        }
    }
}

TEST(DhApprox, SinCycleStaysWithinItsErrorAndRange) {
    const uint32_t seed = test_seed(4242u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> phase(-8.0f, 8.0f);
    double worst = 0.0;
    for (int i = 0; i < 2000000; ++i) {
        const float x = phase(rng);
        const float s = dh_approx_sin_cycle(x);
        ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << x;
        const double frac = static_cast<double>(x) - std::floor(static_cast<double>(x));
        const double err = std::fabs(static_cast<double>(s) - std::sin(2.0 * std::numbers::pi * frac));
        worst = err > worst ? err : worst;
    }
    EXPECT_LT(worst, 0.011);
    // Large phases: any finite float stays in range.
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < 1000000; ++i) {
        const float x = from_bits(any(rng));
        if (!std::isfinite(x)) continue;
        const float s = dh_approx_sin_cycle(x);
        ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << std::hexfloat << x;
    }
}

TEST(DhApprox, RecipRelativeErrorAcrossBinades) {
    const uint32_t seed = test_seed(77u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    // Positive normal floats whose reciprocal is normal too: 2^-126 to 2^125.
    std::uniform_int_distribution<uint32_t> pattern(0x00800000u, 0x7E000000u - 1u);
    for (int i = 0; i < 2000000; ++i) {
        const float x = from_bits(pattern(rng));
        const double err = std::fabs(static_cast<double>(dh_approx_recip(x)) * static_cast<double>(x) - 1.0);
        ASSERT_LT(err, 1.3e-5) << std::hexfloat << x;
    }
}

}  // namespace
