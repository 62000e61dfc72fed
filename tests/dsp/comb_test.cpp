/*
 * Drives the dh_comb filter sample by sample and compares its state, ring cells and output with
 * hand-derived values, mostly bit for bit. A fixture sets the filter up for a sample rate,
 * attaches a ring of float cells and clears it; each step then updates the coefficients and ticks.
 * The tick forms the new value from input and feedback, stores it in the ring, and mixes it with
 * the feedforward read. Some tests overwrite the read distances or the write index between calls
 * to reach ring edges directly, which works only if no coefficient update recomputes them first.
 */
#include "dsp/dh_comb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/dsp/test_support.h"

namespace {

// A comb over its own memory, cleared with the given feedforward delay.
struct comb_fixture {
    // The ring lives in cells and memory is attached to that buffer, so cells must not be resized
    // once the constructor has run.
    dh_comb comb;
    dh_comb_memory memory;
    std::vector<float> cells;

    explicit comb_fixture(float rate, float ff_delay = 0.001f, float fb_gain = 0.0f) {
        dh_comb_setup(&comb);
        dh_comb_prepare(&comb, rate);
        // The size is known only after prepare. The filler 12345 is there so that a cell the clear
        // misses shows up as non-zero.
        cells.assign(dh_comb_memory_size(&comb) / sizeof(float), 12345.0f);
        dh_comb_attach_memory(&memory, cells.data());
        // Targets go in before the clear, which makes the current values start at them; a target
        // changed later is smoothed towards unless the test clears again.
        comb.ff_delay = ff_delay;
        comb.fb.target = fb_gain;
        dh_comb_clear(&comb, &memory, 0.0f);
    }
    // Coefficients first, then the tick that uses them. Tests that plant their own distances call
    // dh_comb_tick directly instead.
    float step(float x) {
        dh_comb_update_coeffs_ctrl(&comb);
        dh_comb_update_coeffs_sample(&comb);
        return dh_comb_tick(&comb, &memory, x);
    }
};

// The lengths fit the rounded-up product of rate and max_delay (0.002 s), plus one cell. At 8 kHz
// the float product is exactly 16, giving 17; at 48 kHz it rounds to just above 96, so the ceiling
// is 97 and the length 98.
TEST(DhComb, MemoryLengthPerSampleRate) {
    struct {
        float rate;
        uint64_t length;
    } const cases[] = {{8000.0f, 17},  {22050.0f, 46},  {44100.0f, 90},
                       {48000.0f, 98}, {96000.0f, 194}, {192000.0f, 386}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        dh_comb comb;
        dh_comb_setup(&comb);
        EXPECT_BITS(0x3B03126Fu, comb.max_delay);
        dh_comb_prepare(&comb, c.rate);
        EXPECT_EQ(c.length, comb.length);
        EXPECT_EQ(4 * c.length, dh_comb_memory_size(&comb));
    }
}

// As floats the patterns are 0.7071 for both gains, 0.001 s for the feedback delay and 1e-6 for
// the delay's snap threshold.
TEST(DhComb, SetupValues) {
    dh_comb comb;
    dh_comb_setup(&comb);
    EXPECT_BITS(0x3F350481u, comb.blend.target);
    EXPECT_BITS(0x3F350481u, comb.ff.target);
    EXPECT_BITS(0u, comb.fb.target);
    EXPECT_BITS(0u, comb.ff_delay);
    EXPECT_BITS(0x3A83126Fu, comb.fb_delay);
    EXPECT_BITS(0x358637BDu, comb.delay_smoother.snap_thresh);
    EXPECT_BITS(0u, comb.blend.smoother.snap_thresh);
    EXPECT_BITS(0x404BB7DDu, comb.delay_smoother.cutoff);
}

TEST(DhComb, ReadDistancesAfterClear) {
    struct {
        float rate;
        uint64_t ff_int, fb_int;
        float frac;
    } const cases[] = {{48000.0f, 48, 47, 3.8146973e-6f}, {44100.0f, 44, 43, 0.10000229f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        comb_fixture f(c.rate);
        EXPECT_EQ(c.ff_int, f.comb.ff_int);
        EXPECT_EQ(c.fb_int, f.comb.fb_int);
        EXPECT_BITS(bits(c.frac), f.comb.ff_frac);
        EXPECT_BITS(bits(c.frac), f.comb.fb_frac);
        EXPECT_EQ(0u, f.memory.write_index);
        EXPECT_EQ(0u, f.comb.blend.smoother.changed | f.comb.ff.smoother.changed | f.comb.fb.smoother.changed);
        for (float v : f.cells) ASSERT_BITS_ZERO(v);
    }
}

TEST(DhComb, ZeroFeedforwardDelayReadsTheNewValue) {
    comb_fixture f(48000.0f, 0.0f, 0.5f);
    EXPECT_EQ(0u, f.comb.ff_int);
    EXPECT_BITS(0u, f.comb.ff_frac);
    for (float x : {1.0f, -0.25f, 0.75f}) {
        const uint64_t k = f.memory.write_index;
        const float y = f.step(x);
        // The tick advances the index before it writes, so the new value is at k + 1; three steps
        // from index 0 never reach the wrap.
        const float v = f.cells[k + 1];
        EXPECT_BITS(bits((v * f.comb.ff.current) + (f.comb.blend.current * v)), y);
    }
}

TEST(DhComb, WithoutFeedbackTheOutputIsDirectPlusDelayedInput) {
    // At 24 kHz the feedforward distance is 24 cells and a tiny fraction.
    comb_fixture f(24000.0f);
    ASSERT_EQ(24u, f.comb.ff_int);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(300), y(300);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = noise(rng);
        y[i] = f.step(x[i]);
    }
    for (size_t i = 0; i < x.size(); ++i) {
        const float delayed = i >= 24 ? x[i - 24] : 0.0f;
        // Linear interpolation between the cells 24 and 25 samples back. Indices before the start
        // count as 0, since the clear filled the ring with zeros.
        const float q = delayed + (f.comb.ff_frac * ((i >= 25 ? x[i - 25] : 0.0f) - delayed));
        ASSERT_BITS(bits((q * 0.7071f) + (0.7071f * x[i])), y[i]) << i;
    }
}

// Cells numbered 1..L; both taps read at n = 0 take their second cell from
// the last one, and the write index wraps from L - 1 to 0.
TEST(DhComb, RingWrapsAndReadsAcrossTheEnd) {
    comb_fixture f(48000.0f);
    const uint64_t len = f.comb.length;
    const auto number_cells = [&] {
        for (uint64_t i = 0; i < len; ++i) f.cells[i] = static_cast<float>(i + 1);
    };

    // Feedforward at distance 0 and half a cell.
    number_cells();
    // No coefficient update may run from here to the ticks, or it could replace these planted
    // values. With feedback at 0 the stored values are the inputs, so the second tick interpolates
    // 200 in cell 0 with 100 in the last cell, giving q = 150.
    f.comb.ff_int = 0;
    f.comb.ff_frac = 0.5f;
    f.comb.fb.current = 0.0f;
    f.memory.write_index = len - 2;
    dh_comb_tick(&f.comb, &f.memory, 100.0f);
    EXPECT_EQ(len - 1, f.memory.write_index);
    const float y = dh_comb_tick(&f.comb, &f.memory, 200.0f);
    EXPECT_EQ(0u, f.memory.write_index);
    EXPECT_BITS(bits(200.0f), f.cells[0]);
    const float q = 200.0f + (0.5f * (100.0f - 200.0f));
    EXPECT_BITS(bits((q * f.comb.ff.current) + (f.comb.blend.current * 200.0f)), y);

    // Feedback at distance 0 and a quarter cell, read from cell 0.
    number_cells();
    // The read happens before the index moves, so it takes cell 0 (1) and the last cell (98 at
    // this rate): 1 + 0.25 * 97 = 25.25. Half of that, 12.625, lands in cell 1 as the input is 0.
    f.comb.fb_int = 0;
    f.comb.fb_frac = 0.25f;
    f.comb.fb.current = 0.5f;
    f.memory.write_index = 0;
    dh_comb_tick(&f.comb, &f.memory, 0.0f);
    const float r = 1.0f + (0.25f * (static_cast<float>(len) - 1.0f));
    EXPECT_BITS(bits(r * 0.5f), f.cells[1]);
}

// The fill is the steady state x0 / (1 - fb): input 1 with feedback 0.5 gives 2. At feedback 1
// that division has a zero divisor, and the fill must be +0 even for input 3.
TEST(DhComb, ClearFillsWithZeroAtUnitFeedback) {
    struct {
        float fb, x0;
        uint32_t fill;
    } const cases[] = {{1.0f, 0.0f, 0u},   {-1.0f, 0.0f, 0u},   {1.0f, 3.0f, 0u},
                       {0.999f, 0.0f, 0u}, {-0.999f, 0.0f, 0u}, {0.5f, 1.0f, bits(2.0f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fb);
        comb_fixture f(48000.0f, 0.001f, c.fb);
        dh_comb_clear(&f.comb, &f.memory, c.x0);
        for (float v : f.cells) ASSERT_BITS(c.fill, v);
    }
}

TEST(DhComb, DelayWithinSnapThresholdLandsAndIsNotRecomputed) {
    comb_fixture f(48000.0f);
    // A move of 9e-7 s is below the 1e-6 threshold, so a single update must reach the target
    // exactly.
    f.comb.ff_delay = 0.001f + 9e-7f;
    dh_comb_update_coeffs_sample(&f.comb);
    EXPECT_BITS(bits(f.comb.ff_delay), f.comb.ff_delay_current);
    // Landed: the split is left alone from now on.
    f.comb.ff_int = 7;
    // 7 and 9 are markers: a recomputed split would put back distances near 48 and 47.
    f.comb.fb_int = 9;
    dh_comb_update_coeffs_sample(&f.comb);
    EXPECT_EQ(7u, f.comb.ff_int);
    EXPECT_EQ(9u, f.comb.fb_int);
}

// Delays beyond the memory are cut at `length` whole cells; nothing is read
// or written outside the memory (AddressSanitizer runs this too, over a
// memory of exactly `length` cells).
TEST(DhComb, DelaysBeyondTheMemoryAreCut) {
    for (float rate : {1200.0f, 48000.0f, 1200000.0f}) {
        // At 1e30 s the distance in cells is far beyond what a 64-bit integer holds, so the limit
        // has to apply before the conversion.
        for (float delay : {0.005f, 0.01f, 1.0f, 1e30f}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << delay << " s");
            comb_fixture f(rate, delay);
            const uint64_t len = f.comb.length;
            // A distance of length cells goes once round the ring and ends on the same cell as
            // distance 0.
            EXPECT_EQ(len, f.comb.ff_int);
            EXPECT_BITS(0u, f.comb.ff_frac);
            // The newest cell: y = (v * ff) + (blend * v).
            const float y = f.step(0.5f);
            EXPECT_BITS(bits((0.5f * 0.7071f) + (0.7071f * 0.5f)), y);

            // The feedback side: the previous sample's cell.
            f.comb.fb_delay = delay;
            f.comb.fb.target = 0.5f;
            dh_comb_clear(&f.comb, &f.memory, 0.0f);
            EXPECT_EQ(len, f.comb.fb_int);
            EXPECT_BITS(0u, f.comb.fb_frac);
            f.step(1.0f);
            f.step(0.0f);
            // The first step stores 1; the second has input 0 and reads that cell back at gain
            // 0.5.
            EXPECT_BITS(bits(0.5f), f.cells[f.memory.write_index]);
        }
    }
}

// An infinite target makes the smoothing step inf - inf, a NaN: distance 0 too.
TEST(DhComb, NegativeNaNAndInfiniteDelaysReadDistanceZero) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float delay : {-0.001f, -0.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(delay);
        comb_fixture f(48000.0f, delay);
        f.comb.fb_delay = delay;
        // The constructor's clear saw only the feedforward delay, so a second one is needed for
        // the feedback delay to take effect. The zero patterns below also rule out a fraction of
        // -0.
        dh_comb_clear(&f.comb, &f.memory, 0.0f);
        EXPECT_EQ(0u, f.comb.ff_int);
        EXPECT_BITS(0u, f.comb.ff_frac);
        EXPECT_EQ(0u, f.comb.fb_int);
        EXPECT_BITS(0u, f.comb.fb_frac);
    }
}

// A random walk of the delay targets over and past both ends of the memory.
TEST(DhComb, RandomDelaysStayInsideTheMemory) {
    const uint32_t seed = test_seed(31337u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    // Targets run from below zero to twice the 0.002 s maximum, so both limits come into play.
    std::uniform_real_distribution<float> delay(-0.001f, 0.004f), noise(-1.0f, 1.0f);
    for (float rate : {1200.0f, 8000.0f, 48000.0f, 192000.0f, 1200000.0f}) {
        // Feedback 0.9 with inputs within 1 keeps stored values within about 1 / (1 - 0.9) = 10,
        // so the filter cannot grow into a NaN by itself.
        comb_fixture f(rate, 0.001f, 0.9f);
        for (int i = 0; i < 20000; ++i) {
            // The feedforward target moves every 7 samples, long before the smoother settles,
            // while the feedback target gets 1000 samples to travel.
            if (i % 7 == 0) f.comb.ff_delay = delay(rng);
            if (i % 1000 == 0) f.comb.fb_delay = delay(rng);
            const float y = f.step(noise(rng));
            ASSERT_LE(f.comb.ff_int, f.comb.length);
            ASSERT_LE(f.comb.fb_int, f.comb.length);
            ASSERT_FALSE(std::isnan(y));
        }
    }
}

}  // namespace
