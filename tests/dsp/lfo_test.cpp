/*
 * Tests the LFO alone: the increment it derives from frequency and sample rate, the phase that
 * each tick advances, and the sine-like output made from it. A new frequency reaches the increment
 * only through prepare or the control update, so the tests write the fields directly and watch
 * which call changes them.
 */
#include "dsp/dh_lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/dsp/test_support.h"

namespace {

// The order matters: setup writes the default of 1 Hz, so the frequency is set after it, and
// prepare then derives the increment from it. Clear puts the phase at 0.
dh_lfo cleared(float sample_rate, float frequency) {
    dh_lfo l;
    dh_lfo_setup(&l);
    l.frequency = frequency;
    dh_lfo_prepare(&l, sample_rate);
    dh_lfo_clear(&l);
    return l;
}

TEST(DhLfo, FirstOutputsAt48kAnd1Hz) {
    dh_lfo l;
    dh_lfo_setup(&l);
    EXPECT_BITS(bits(1.0f), l.frequency);
    dh_lfo_prepare(&l, 48000.0f);
    dh_lfo_clear(&l);
    EXPECT_BITS(0x37AEC33Eu, l.increment);
    EXPECT_BITS(0u, l.phase);
    // The tick advances the phase before it computes the output, so the first value is near 2 pi /
    // 48000 = 1.309e-4 and not 0.
    EXPECT_BITS(bits(1.3089081e-4f), dh_lfo_tick(&l));
    EXPECT_BITS(bits(2.6177967e-4f), dh_lfo_tick(&l));
    EXPECT_BITS(bits(3.9266655e-4f), dh_lfo_tick(&l));
}

// The threshold is about 6e-8. At 0.01 Hz, 176400 Hz gives an increment of 5.67e-8, below it, so
// the phase stands still; 96000 Hz gives 1.04e-7 and moves.
TEST(DhLfo, StopThresholdFreezesTheSlowestRatesAtHighSampleRates) {
    EXPECT_BITS(0x3380D959u, dh_lfo_stop_thresh);
    // 1.0416667e-7 is the 8-digit print of 0x33DFB23B, which that decimal
    // does not round back to.
    struct {
        float rate;
        uint32_t increment;
        bool frozen;
    } const cases[] = {
        {176400.0f, bits(5.668934e-8f), true},
        {192000.0f, bits(5.2083333e-8f), true},
        {96000.0f, 0x33DFB23Bu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        dh_lfo l = cleared(c.rate, 0.01f);
        EXPECT_BITS(c.increment, l.increment);
        for (int i = 0; i < 100; ++i) dh_lfo_tick(&l);
        if (c.frozen) {
            EXPECT_BITS(0u, l.phase);
        } else {
            EXPECT_GT(l.phase, 0.0f);
        }
    }
}

TEST(DhLfo, FrequencyChangesApplyAtTheControlUpdateOnly) {
    dh_lfo l = cleared(48000.0f, 1.0f);
    // The same frequency again: nothing is recomputed (the marker survives).
    l.increment = 123.0f;
    dh_lfo_update_coeffs_ctrl(&l);
    EXPECT_BITS(bits(123.0f), l.increment);
    EXPECT_BITS(bits(1.0f), l.frequency_applied);
    // A new frequency waits for the update.
    l.increment = cleared(48000.0f, 1.0f).increment;
    // From here the field and the increment disagree until the update runs; the tick in between
    // must not pick up the new value.
    l.frequency = 20.0f;
    const float before = l.increment;
    dh_lfo_tick(&l);
    EXPECT_BITS(bits(before), l.increment);
    dh_lfo_update_coeffs_ctrl(&l);
    EXPECT_BITS(bits(l.sample_period * 20.0f), l.increment);
    EXPECT_BITS(bits(20.0f), l.frequency_applied);
    // A NaN counts as a change on every update.
    l.frequency = std::numeric_limits<float>::quiet_NaN();
    dh_lfo_update_coeffs_ctrl(&l);
    EXPECT_TRUE(std::isnan(l.increment));
    // A marker that would survive a skipped update. NaN compares unequal even to itself, so the
    // change test can't settle.
    l.increment = 5.0f;
    dh_lfo_update_coeffs_ctrl(&l);
    EXPECT_TRUE(std::isnan(l.increment));
}

TEST(DhLfo, PhaseStaysInUnitIntervalForIncrementsBelowOne) {
    const uint32_t seed = test_seed(99u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> tiny_pattern(0u, 0x3F7FFFFFu);  // [0, 1) by pattern
    for (int run = 0; run < 2000; ++run) {
        dh_lfo l = cleared(48000.0f, 1.0f);
        l.phase = unit(rng);
        // Rounding in the float distribution can return its upper bound, which the phase may not
        // hold.
        if (!(l.phase < 1.0f)) l.phase = 0.0f;
        // Every fourth run takes the largest float below 1, where phase plus increment reaches at
        // most 2 - 2^-23, so one wrap is enough. The others draw bit patterns, which spreads them
        // over all magnitudes instead of crowding them near 1.
        l.increment = run % 4 == 0 ? std::nextafter(1.0f, 0.0f) : from_bits(tiny_pattern(rng));
        for (int i = 0; i < 1000; ++i) {
            const float s = dh_lfo_tick(&l);
            ASSERT_TRUE(l.phase >= 0.0f && l.phase < 1.0f) << std::hexfloat << l.phase << " inc " << l.increment;
            ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
        }
    }
}

}  // namespace
