/*
 * Drives the engine through its public calls and then looks at both the samples and the flanger
 * state inside it, mostly bit for bit. Most tests take a ready engine from engine_fixture, which
 * keeps the delay memory beside it, set parameters and push blocks through process. Where memory
 * is replaced by hand, the order is sample rate, memory request, memory, reset. Two tests draw
 * rates, parameters and block lengths from a traced seed, and the last one repeats its cases for
 * each lanes form the machine can run.
 */
#include "dsp/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/dsp/engine_fixture.h"
#include "tests/dsp/test_support.h"

namespace {

// Wraps one channel in the pointer arrays engine_process takes. The same buffer may be given as in
// and out, which the in-place test relies on.
void process(engine* e, const float* in, float* out, uint64_t n) {
    const float* x[1] = {in};
    float* y[1] = {out};
    engine_process(e, x, y, n);
}

TEST(Engine, DefaultsAfterInit) {
    engine_fixture f;
    // The patterns are 0.0005 s of sweep around a 0.001 s centre. The delay starts at that centre
    // because the LFO starts at phase 0.
    EXPECT_BITS(0x3A03126Fu, f.e.flanger.amount);
    EXPECT_BITS(0x3A83126Fu, f.e.flanger.centre_delay);
    EXPECT_BITS(bits(1.0f), f.e.flanger.lfo.frequency);
    EXPECT_BITS(0u, f.e.flanger.comb.fb.target);
    EXPECT_BITS(0x3A83126Fu, f.e.flanger.comb.ff_delay);
}

// The request is in bytes: 360 is 90 floats and 392 is 98, each a little more than 2 ms of samples
// (88.2 and 96). No memory is attached here, so the size must follow from the sample rate alone.
TEST(Engine, MemoryRequestPerSampleRate) {
    engine e;
    engine_init(&e);
    engine_set_sample_rate(&e, 44100.0f);
    EXPECT_EQ(360u, engine_mem_req(&e));
    engine_set_sample_rate(&e, 48000.0f);
    EXPECT_EQ(392u, engine_mem_req(&e));
}

// Pins the scaling from host units to stored values. Amount is multiplied by 1e-5, so 50 becomes
// 0.0005, the same pattern as the default; feedback is multiplied by 0.01, so 99.9 becomes 0.999.
TEST(Engine, ParameterWrites) {
    EXPECT_BITS(0x3727C5ADu, dh_flanger_amount_scale);
    EXPECT_BITS(0x3C23D70Au, dh_flanger_feedback_scale);
    struct {
        uint64_t index;
        float value;
        uint32_t expected;
        float dh_flanger::*field;
    } const cases[] = {
        {engine_param_feedback, 99.9f, 0x3F7FBE77u, nullptr},
        {engine_param_feedback, -99.9f, 0xBF7FBE77u, nullptr},
        {engine_param_amount, 50.0f, 0x3A03126Fu, &dh_flanger::amount},
        {engine_param_amount, 0.0f, 0u, &dh_flanger::amount},
        {engine_param_rate, 20.0f, bits(20.0f), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " = " << c.value);
        engine_fixture f;
        engine_set_parameter(&f.e, c.index, c.value);
        // Feedback and rate land in nested structs, which a pointer to a dh_flanger member can't
        // name, so their rows hold nullptr and are picked out here. A new row for another index
        // needs a real field, or the last branch dereferences null.
        const float got = c.index == engine_param_feedback ? f.e.flanger.comb.fb.target
                          : c.index == engine_param_rate   ? f.e.flanger.lfo.frequency
                                                           : f.e.flanger.*c.field;
        EXPECT_BITS(c.expected, got);
    }
}

TEST(Engine, UnknownParameterIndexChangesNothing) {
    engine_fixture f;
    // The value 1 << 32 has all its low 32 bits clear, so an index cut to 32 bits would be read as
    // 0 and show up as a write.
    for (uint64_t index : {uint64_t{3}, uint64_t{4}, uint64_t{1} << 32, ~uint64_t{0}}) {
        engine before;
        // Copied with memcpy rather than assignment so that padding bytes match too, which the
        // memcmp below depends on.
        std::memcpy(&before, &f.e, sizeof before);
        engine_set_parameter(&f.e, index, 42.0f);
        EXPECT_EQ(0, std::memcmp(&before, &f.e, sizeof before)) << index;
    }
}

TEST(Engine, ImpulseResponseAt48k) {
    engine_fixture f;
    // The output starts at 99 so that a sample the engine fails to write can't pass for silence.
    std::vector<float> x(400, 0.0f), y(400, 99.0f);
    x[0] = 1.0f;
    process(&f.e, x.data(), y.data(), x.size());
    // The direct path: the impulse times the blend gain of 0.7071.
    EXPECT_BITS(0x3F350481u, y[0]);
    // The swept tap, spread by the interpolation over two samples.
    EXPECT_NEAR(0.598, y[48], 0.0005);
    // The 1 ms centre is 48 samples, and the LFO has moved the delay about 0.15 further by then.
    // Sample 48 so gets about 0.846 of the 0.7071 tap and sample 49 about 0.157 of it; the shares
    // don't add up to one because the delay is still growing.
    EXPECT_NEAR(0.111, y[49], 0.0005);
    EXPECT_BITS(0x3F1929C1u, y[48]);
    EXPECT_BITS(0x3DE364B6u, y[49]);
    for (size_t i = 1; i < y.size(); ++i) {
        if (i == 48 || i == 49) continue;
        // Feedback is zero by default, so no later echo may appear. The bit test also rejects
        // -0.0.
        ASSERT_BITS(0u, y[i]) << "sample " << i;
    }
}

// A block of length 0 still runs the control update, so a host can flush parameters with it. The
// null buffers make any access to a sample fail.
TEST(Engine, EmptyBlockAppliesPendingRateAndWritesNothing) {
    engine_fixture f;
    engine_set_parameter(&f.e, engine_param_rate, 5.0f);
    engine before;
    std::memcpy(&before, &f.e, sizeof before);
    const float* x[1] = {nullptr};
    float* y[1] = {nullptr};
    engine_process(&f.e, x, y, 0);
    EXPECT_BITS(bits(5.0f), f.e.flanger.lfo.frequency_applied);
    EXPECT_BITS(bits(f.e.flanger.lfo.sample_period * 5.0f), f.e.flanger.lfo.increment);
    // The two fields that may change are copied into the snapshot, so the memcmp then proves that
    // every other byte stayed as it was.
    before.flanger.lfo.frequency_applied = f.e.flanger.lfo.frequency_applied;
    before.flanger.lfo.increment = f.e.flanger.lfo.increment;
    EXPECT_EQ(0, std::memcmp(&before, &f.e, sizeof before));
}

// Before a block is attached, and after a new sample rate until the next
// one arrives, the engine writes silence and touches no memory.
TEST(Engine, SilenceWithoutMemory) {
    engine e;
    engine_init(&e);
    engine_set_parameter(&e, engine_param_amount, 50.0f);
    // Input of ones and output prefilled with 5 tell written silence apart from both a copied
    // input and an untouched buffer.
    std::vector<float> x(64, 1.0f), y(64, 5.0f);
    process(&e, x.data(), y.data(), x.size());
    for (float v : y) ASSERT_BITS(0u, v);

    engine_fixture f;
    // The fixture's vector still holds a block sized for the old rate; the engine must stop using
    // it from this call on.
    engine_set_sample_rate(&f.e, 96000.0f);
    engine_reset(&f.e);  // a reset without a block touches no memory
    std::fill(y.begin(), y.end(), 5.0f);
    process(&f.e, x.data(), y.data(), x.size());
    for (float v : y) ASSERT_BITS(0u, v);
    // A new block of the new size and a reset bring the effect back.
    f.mem.assign(engine_mem_req(&f.e) / sizeof(float), 0.0f);
    // This has to follow the assign above, which may move the vector's storage and leave the
    // earlier pointer dangling.
    engine_mem_set(&f.e, f.mem.data());
    engine_reset(&f.e);
    process(&f.e, x.data(), y.data(), x.size());
    EXPECT_BITS(0x3F350481u, y[0]);
}

TEST(Engine, InPlaceProcessingMatchesSeparateBuffers) {
    engine_fixture a, b;
    // With strong feedback, one input sample overwritten too early would keep circulating and
    // spoil later outputs as well.
    engine_set_parameter(&a.e, engine_param_feedback, 70.0f);
    engine_set_parameter(&b.e, engine_param_feedback, 70.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(1000), y(1000);
    for (float& v : x) v = noise(rng);
    process(&a.e, x.data(), y.data(), x.size());
    process(&b.e, x.data(), x.data(), x.size());
    for (size_t i = 0; i < x.size(); ++i) ASSERT_BITS(bits(y[i]), x[i]) << i;
}

// Everything the engine carries from one block to the next.
void expect_same_state(const engine& a, const engine& b, const std::vector<float>& ma, const std::vector<float>& mb) {
    const dh_flanger &fa = a.flanger, &fb = b.flanger;
    EXPECT_BITS(bits(fa.lfo.phase), fb.lfo.phase);
    EXPECT_BITS(bits(fa.lfo.increment), fb.lfo.increment);
    EXPECT_BITS(bits(fa.comb.ff_delay), fb.comb.ff_delay);
    EXPECT_BITS(bits(fa.comb.ff_delay_current), fb.comb.ff_delay_current);
    EXPECT_BITS(bits(fa.comb.fb_delay_current), fb.comb.fb_delay_current);
    EXPECT_EQ(fa.comb.ff_int, fb.comb.ff_int);
    EXPECT_BITS(bits(fa.comb.ff_frac), fb.comb.ff_frac);
    EXPECT_EQ(fa.comb.fb_int, fb.comb.fb_int);
    EXPECT_BITS(bits(fa.comb.fb_frac), fb.comb.fb_frac);
    EXPECT_BITS(bits(fa.comb.blend.current), fb.comb.blend.current);
    EXPECT_BITS(bits(fa.comb.ff.current), fb.comb.ff.current);
    EXPECT_BITS(bits(fa.comb.fb.current), fb.comb.fb.current);
    EXPECT_EQ(fa.memory.write_index, fb.memory.write_index);
    // The delay memory itself, compared over the size of ma, so both vectors must have the same
    // length; engines set to the same sample rate meet that.
    EXPECT_EQ(0, std::memcmp(ma.data(), mb.data(), ma.size() * sizeof(float)));
}

// Anything advanced once per block instead of once per sample would run ahead in the engine that
// gets two blocks, and show in the output or the carried state.
TEST(Engine, OneBlockOf2nEqualsTwoBlocksOfN) {
    const uint32_t seed = test_seed(2468u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> rate_pick(0, 5), len(0, 3000);
    std::uniform_real_distribution<float> rate(0.01f, 20.0f), amount(0.0f, 100.0f), fb(-99.9f, 99.9f),
        noise(-1.0f, 1.0f);
    const float rates[] = {1200.0f, 22050.0f, 44100.0f, 48000.0f, 192000.0f, 1200000.0f};
    for (int run = 0; run < 60; ++run) {
        const float fs = rates[rate_pick(rng)];
        // May be 0, in which case the blocks after the first are empty and must leave both engines
        // equal.
        const uint64_t n = static_cast<uint64_t>(len(rng));
        SCOPED_TRACE(testing::Message() << "run " << run << ", " << fs << " Hz, n " << n);
        engine_fixture a(fs), b(fs);
        const float r = rate(rng), am = amount(rng), g = fb(rng);
        for (engine* e : {&a.e, &b.e}) {
            engine_set_parameter(e, engine_param_rate, r);
            engine_set_parameter(e, engine_param_amount, am);
            engine_set_parameter(e, engine_param_feedback, g);
        }
        // A first block lands the parameter changes the same way in both.
        std::vector<float> x(2 * n + 64), ya(x.size()), yb(x.size());
        for (float& v : x) v = noise(rng);
        process(&a.e, x.data(), ya.data(), 64);
        process(&b.e, x.data(), yb.data(), 64);
        process(&a.e, x.data() + 64, ya.data() + 64, 2 * n);
        process(&b.e, x.data() + 64, yb.data() + 64, n);
        // The second half starts at 64 + n, so both engines have read the same 64 + 2n samples by
        // the end.
        process(&b.e, x.data() + 64 + n, yb.data() + 64 + n, n);
        ASSERT_EQ(0, std::memcmp(ya.data(), yb.data(), ya.size() * sizeof(float)));
        expect_same_state(a.e, b.e, a.mem, b.mem);
    }
}

// Every sample rate a host may pick, any block length, parameters across
// their ranges: output stays finite and indices stay inside the memory.
TEST(Engine, ValidAcrossSampleRatesAndBlockLengths) {
    const uint32_t seed = test_seed(1357u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> len(0, 700);
    std::uniform_real_distribution<float> rate(0.01f, 20.0f), amount(0.0f, 100.0f), fb(-99.9f, 99.9f),
        noise(-1.0f, 1.0f);
    // At 1200 Hz the longest delay of 2 ms is 2.4 samples, so a long block goes round the ring
    // many times; at 1.2 MHz it is 2400, more than any block here.
    for (float fs :
         {1200.0f, 4000.0f, 8000.0f, 11025.0f, 44100.0f, 88200.0f, 176400.0f, 352800.0f, 768000.0f, 1200000.0f}) {
        SCOPED_TRACE(fs);
        engine_fixture f(fs);
        std::vector<float> x(700), y(700);
        for (int block = 0; block < 200; ++block) {
            engine_set_parameter(&f.e, engine_param_rate, rate(rng));
            // Every third block asks for the full sweep, which pushes the delay towards the end of
            // the ring where an index could run over.
            engine_set_parameter(&f.e, engine_param_amount, block % 3 ? amount(rng) : 100.0f);
            engine_set_parameter(&f.e, engine_param_feedback, fb(rng));
            const uint64_t n = static_cast<uint64_t>(len(rng));
            for (uint64_t i = 0; i < n; ++i) x[i] = noise(rng);
            process(&f.e, x.data(), y.data(), n);
            for (uint64_t i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(y[i])) << "block " << block << " sample " << i;
            ASSERT_LT(f.e.flanger.comb.ff_int, f.e.flanger.comb.length);
            ASSERT_TRUE(f.e.flanger.lfo.phase >= 0.0f && f.e.flanger.lfo.phase < 1.0f);
        }
    }
}

}  // namespace

// The widest path looks at every output as it makes it: a non-finite one
// anywhere in the block (a full group or the samples after the last one)
// is never reported as seen finite, and a clean block on that path is.
TEST(Engine, SeenFiniteOnlyWhenEveryOutputIs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (engine_form form : {engine_form::lanes1, engine_form::lanes4, engine_form::lanes8}) {
        // The forms are ordered from narrow to wide, so this skips those the build or processor
        // lacks.
        if (form > engine_widest_form()) continue;
        // Groups of eight fit 256 exactly but leave 5 samples of 37 and 4 of 300, so n - 1 falls
        // in the remainder for those two lengths.
        for (uint64_t n : {37u, 256u, 300u}) {
            for (uint64_t at : {uint64_t{0}, n / 2, n - 1}) {
                for (float bad : {nan, inf, -inf}) {
                    SCOPED_TRACE(testing::Message()
                                 << "form " << static_cast<int>(form) << ", n " << n << ", at " << at << ", " << bad);
                    // A fresh engine for each case, since a bad value left in the delay memory
                    // would spoil the clean block of the next one.
                    engine_fixture f;
                    ASSERT_TRUE(engine_use_form(&f.e, form));
                    std::vector<float> x(n), y(n);
                    for (uint64_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 5) * 0.1f - 0.2f;
                    const float* xs[1] = {x.data()};
                    float* ys[1] = {y.data()};
                    // Without this check, a function that reports false for everything would pass.
                    ASSERT_TRUE(engine_process_seen_finite(&f.e, xs, ys, n)) << "a clean block on the lanes path";
                    x[at] = bad;
                    EXPECT_FALSE(engine_process_seen_finite(&f.e, xs, ys, n));
                    // The direct path carries the bad input to the same output index, so the
                    // report above was about a real non-finite output.
                    EXPECT_FALSE(std::isfinite(y[at]));
                }
            }
        }
    }
}
