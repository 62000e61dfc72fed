// With denormals flushed, x86-64 judges a result too small after rounding
// it and AArch64 before: a product whose exact value lies just below 2^-126
// and rounds up to it is kept on one and flushed on the other. The comb's
// products can land there (a feedback tail at the smallest normals, an
// interpolation step between two tiny cells); these cases pin the x86-64
// result, which every build must give. They run natively on x86-64 and
// under emulation on AArch64.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "tests/dsp/engine_fixture.h"
#include "tests/dsp/test_support.h"

namespace {

// Feedback 50.5 % gives the gain 0x1.028f5cp-1; times the largest float
// whose product with it stays below 2^-126, the exact product lies 0.22 of
// half a unit below 2^-126 and rounds up to it.
constexpr float gain = 0x1.028f5cp-1f;
constexpr float just_below = 0x1.faee42p-126f;

TEST(Underflow, ProductsAreFlushedAfterRounding) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, g;
        uint32_t want;
    } cases[] = {
        {just_below, gain, 0x00800000u},   // rounds up to 2^-126: kept
        {-just_below, gain, 0x80800000u},  // and its sign
        {just_below, -gain, 0x80800000u},
        {from_bits(bits(just_below) - 1), gain, 0u},  // rounds to below 2^-126: flushed
        {0x1.8p-125f, 0.5f, 0x00c00000u},             // exact and normal
        {0x1p-126f, 0.5f, 0u},                        // exact and tiny
        {-0x1p-126f, 0.5f, 0x80000000u},              // flushed with its sign
        {0.0f, 0.5f, 0u},
        {-0.0f, 0.5f, 0x80000000u},
        {3.0e38f, 0.0f, 0u},  // a large signal times a zero gain
        {1.0f, 0.999f, bits(0.999f)},
    };
    const fp_env_state fp = fp_env_flush_denormals();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " * " << c.g);
        EXPECT_BITS(c.want, fp_env_mul_as_x86(c.x, c.g));
    }
    EXPECT_TRUE(std::isnan(fp_env_mul_as_x86(nan, 0.5f)));
    EXPECT_TRUE(std::isnan(fp_env_mul_as_x86(inf, 0.0f)));
    fp_env_restore(fp);
}

// The feedback product of a tail at the smallest normals, added to a small
// input: 2^-126 + 3 * 2^-126 is 2^-124 where the product is kept, 1.5 * 2^-125
// where it is flushed, and the output shows it. Through the optimised engine
// and the reference alike.
TEST(Underflow, FeedbackTailAtTheSmallestNormals) {
    for (bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "the reference" : "engine_process");
        engine_fixture f;
        engine_set_parameter(&f.e, engine_param_feedback, 50.5f);
        engine_reset(&f.e);
        ASSERT_BITS(bits(gain), f.e.flanger.comb.fb.current);
        // A ring of equal cells reads the same value at any delay.
        for (float& c : f.mem) c = just_below;
        const float x = 0x1.8p-125f;
        float y = 0.0f;
        const float* xp[1] = {&x};
        float* yp[1] = {&y};
        const fp_env_state fp = fp_env_flush_denormals();
        if (reference) {
            dh_flanger_process(&f.e.flanger, &x, &y, 1);
        } else {
            engine_process(&f.e, xp, yp, 1);
        }
        fp_env_restore(fp);
        EXPECT_BITS(0x01800000u, f.mem[f.e.flanger.memory.write_index]);  // 2^-124
        EXPECT_BITS(0x018750acu, y);                                      // just_below * 0.7071 + 2^-124 * 0.7071
    }
}

}  // namespace
