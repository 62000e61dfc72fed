#include "dsp/dh_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/dsp/test_support.h"

namespace {

dh_smoother_coeffs prepared(float sample_rate) {
    dh_smoother_coeffs s;
    dh_smoother_setup(&s);
    dh_smoother_prepare(&s, sample_rate);
    dh_smoother_compute_coeffs(&s);
    return s;
}

TEST(DhSmoother, DefaultCutoffAndPoles) {
    struct {
        float rate;
        uint32_t pole;
    } const cases[] = {{44100.0f, 0x3F7FE24Au}, {48000.0f, 0x3F7FE43Bu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const dh_smoother_coeffs s = prepared(c.rate);
        EXPECT_BITS(0x404BB7DDu, s.cutoff);
        EXPECT_BITS(c.pole, s.pole);
        EXPECT_EQ(0u, s.changed);
    }
}

TEST(DhSmoother, TicksAt48k) {
    const dh_smoother_coeffs s = prepared(48000.0f);
    const float one = dh_smoother_tick(&s, 0.0f, 1.0f);
    EXPECT_BITS(bits(0.00042372942f), one);
    EXPECT_BITS(bits(0.00084728003f), dh_smoother_tick(&s, one, 1.0f));
}

TEST(DhSmoother, CutoffsAboveOneNanosecondFollowAtOnce) {
    struct {
        float cutoff;
        bool zero_pole;
    } const cases[] = {
        {std::numeric_limits<float>::infinity(), true},
        {2e9f, true},
        {std::nextafter(159154944.0f, 1e10f), true},
        {159154944.0f, false},  // the limit itself still goes through the reciprocal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cutoff);
        dh_smoother_coeffs s;
        dh_smoother_setup(&s);
        s.cutoff = c.cutoff;
        dh_smoother_prepare(&s, 48000.0f);
        dh_smoother_compute_coeffs(&s);
        if (c.zero_pole) {
            EXPECT_BITS(0u, s.pole);
            for (float v : {0.0f, -3.5f, 1e30f, -0.0f}) EXPECT_BITS(bits(0.25f), dh_smoother_tick(&s, v, 0.25f));
        } else {
            const float a = c.cutoff + s.fs_over_2pi;
            EXPECT_BITS(bits(dh_approx_recip(a) * s.fs_over_2pi), s.pole);
            EXPECT_GT(s.pole, 0.0f);
        }
    }
    // A NaN cutoff does not pass the strict test either.
    dh_smoother_coeffs s;
    dh_smoother_setup(&s);
    s.cutoff = std::numeric_limits<float>::quiet_NaN();
    dh_smoother_prepare(&s, 48000.0f);
    dh_smoother_compute_coeffs(&s);
    EXPECT_TRUE(std::isnan(s.pole));
}

TEST(DhSmoother, SnapLandsWithinThresholdAndStays) {
    dh_smoother_coeffs s;
    dh_smoother_setup(&s);
    s.snap_thresh = 1e-6f;
    dh_smoother_prepare(&s, 48000.0f);
    dh_smoother_compute_coeffs(&s);
    EXPECT_BITS(0x358637BDu, s.snap_thresh);
    EXPECT_BITS(0x2B8CBCCCu, s.snap_thresh_sq);

    const float t = 0.001f;
    // Far away: a plain step.
    EXPECT_BITS(bits(dh_smoother_tick(&s, 0.0f, t)), dh_smoother_tick_snap(&s, 0.0f, t));
    // Within 1e-6 after the step: exactly the target, and it stays there.
    float v = dh_smoother_tick_snap(&s, t + 9e-7f, t);
    EXPECT_BITS(bits(t), v);
    for (int i = 0; i < 3; ++i) {
        v = dh_smoother_tick_snap(&s, v, t);
        EXPECT_BITS(bits(t), v);
    }
    // Just outside: the step does not land.
    EXPECT_NE(bits(t), bits(dh_smoother_tick_snap(&s, t + 1.1e-6f, t)));
    // A NaN distance keeps the plain step.
    EXPECT_TRUE(std::isnan(dh_smoother_tick_snap(&s, std::numeric_limits<float>::quiet_NaN(), t)));
}

TEST(DhSmoother, ZeroThresholdSnapsOnlyWhenTheSquareVanishes) {
    const dh_smoother_coeffs s = prepared(48000.0f);
    EXPECT_BITS(0u, s.snap_thresh_sq);
    const float t = 1.0f;
    // 1e-30 away: the remaining distance squares to zero, so it lands.
    EXPECT_BITS(bits(1e-30f), dh_smoother_tick_snap(&s, 2e-30f, 1e-30f));
    // Distances that square to a non-zero value take the plain step.
    EXPECT_BITS(bits(dh_smoother_tick(&s, 0.5f, t)), dh_smoother_tick_snap(&s, 0.5f, t));
    EXPECT_BITS(bits(t), dh_smoother_tick_snap(&s, t, t));
}

TEST(DhSmoother, ControlUpdateRecomputesOnlyWhatIsMarked) {
    dh_smoother_coeffs s = prepared(48000.0f);
    const float pole = s.pole;
    // No marks: a new cutoff stays without effect.
    s.cutoff = 100.0f;
    s.snap_thresh = 0.5f;
    dh_smoother_update_coeffs_ctrl(&s);
    EXPECT_BITS(bits(pole), s.pole);
    EXPECT_BITS(0u, s.snap_thresh_sq);
    // The cutoff mark alone recomputes the pole, not the threshold.
    s.changed = dh_smoother_changed_cutoff;
    dh_smoother_update_coeffs_ctrl(&s);
    EXPECT_NE(bits(pole), bits(s.pole));
    EXPECT_BITS(0u, s.snap_thresh_sq);
    EXPECT_EQ(0u, s.changed);
    // The threshold mark alone.
    s.changed = dh_smoother_changed_snap_thresh;
    s.cutoff = 3.0f;
    const float pole100 = s.pole;
    dh_smoother_update_coeffs_ctrl(&s);
    EXPECT_BITS(bits(pole100), s.pole);
    EXPECT_BITS(bits(0.25f), s.snap_thresh_sq);
    EXPECT_EQ(0u, s.changed);
}

TEST(DhSmoother, PrepareLeavesCoefficientsUntilComputed) {
    dh_smoother_coeffs s = prepared(48000.0f);
    const float pole = s.pole;
    dh_smoother_prepare(&s, 44100.0f);
    EXPECT_BITS(bits(pole), s.pole);
    dh_smoother_compute_coeffs(&s);
    EXPECT_BITS(0x3F7FE24Au, s.pole);
}

}  // namespace
