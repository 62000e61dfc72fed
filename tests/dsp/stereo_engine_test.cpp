// The stereo engine against mono engines built straight from the engine's
// own operations: each channel is the mono engine's output at the neutral
// settings, the right channel is a mono engine started at Spread's phase,
// and the stages after the flanger (Mix below 50 %, Output, Bypass) do what
// they say without a click.
#include "dsp/stereo_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/engine_controls.h"
#include "dsp/fp_env.h"
#include "tests/dsp/engine_fixture.h"
#include "tests/dsp/test_support.h"

namespace {

constexpr float rate = 48000.0f;

struct stereo_fixture {
    stereo_engine s;
    std::vector<float> mem;

    explicit stereo_fixture(float spread = 90.0f, float mix = 50.0f) {
        stereo_engine_init(&s);
        const float defaults[] = {1.0f, 50.0f, 0.0f, spread, mix, 0.0f, 0.0f};
        for (uint64_t k = 0; k < 7; ++k) stereo_engine_set_parameter(&s, k, defaults[k]);
        stereo_engine_set_sample_rate(&s, rate);
        mem.assign(stereo_engine_mem_req(&s) / sizeof(float), 1.0f);
        stereo_engine_mem_set(&s, mem.data());
        stereo_engine_reset(&s);
    }
    void set(uint64_t index, float value) { stereo_engine_set_parameter(&s, index, value); }
    void process(const float* l, const float* r, float* yl, float* yr, uint64_t n) {
        const float* x[2] = {l, r};
        float* y[2] = {yl, yr};
        stereo_engine_process_block(&s, x, y, n);
    }
};

void mono_process(engine* e, const float* in, float* out, uint64_t n) {
    const float* x[1] = {in};
    float* y[1] = {out};
    engine_process(e, x, y, n);
}

std::vector<float> noise(std::mt19937& rng, size_t n) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

std::vector<float> sine(size_t n, float hz, float amplitude) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.141592653589793 * static_cast<double>(hz) *
                                                       static_cast<double>(i) / static_cast<double>(rate)));
    }
    return v;
}

uint64_t block_length(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9), tiny(0, 3), small(1, 300), large(300, 3000);
    const int k = kind(rng);
    return static_cast<uint64_t>(k == 0 ? tiny(rng) : k < 7 ? small(rng) : large(rng));
}

// A change of Rate, Amount or Feedback, given to the stereo engine and to
// both mono references.
void random_change(std::mt19937& rng, stereo_fixture& st, engine* left, engine* right) {
    std::uniform_int_distribution<int> which(0, 2);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const uint64_t k = static_cast<uint64_t>(which(rng));
    const float v = k == 0 ? 0.01f + 19.99f * u(rng) : k == 1 ? 100.0f * u(rng) : -99.9f + 199.8f * u(rng);
    st.set(k, v);
    engine_set_parameter(left, k, v);
    engine_set_parameter(right, k, v);
}

float max_step(const std::vector<float>& v, size_t from, size_t to) {
    float m = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i) m = std::max(m, std::fabs(v[i] - v[i - 1]));
    return m;
}

// The ways a host hands over its buffers: apart, each channel in place, one
// input feeding both channels, and that input in place on the left output.
enum class buffers { apart, in_place, shared_input, shared_in_place };

class StereoNeutral : public testing::TestWithParam<buffers> {};

TEST_P(StereoNeutral, EachChannelIsTheMonoEngine) {
    const uint32_t seed = test_seed(23);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    const buffers how = GetParam();
    const bool shared = how == buffers::shared_input || how == buffers::shared_in_place;
    stereo_fixture st(0.0f);
    engine_fixture left, right;
    for (int block = 0; block < 300; ++block) {
        if (block % 3 == 0) random_change(rng, st, &left.e, &right.e);
        const uint64_t n = block_length(rng);
        std::vector<float> l = noise(rng, n), r = shared ? l : noise(rng, n);
        std::vector<float> el(n), er(n);
        mono_process(&left.e, l.data(), el.data(), n);
        mono_process(&right.e, r.data(), er.data(), n);
        std::vector<float> yl(n, 7.0f), yr(n, 7.0f);
        switch (how) {
            case buffers::apart: st.process(l.data(), r.data(), yl.data(), yr.data(), n); break;
            case buffers::in_place:
                st.process(l.data(), r.data(), l.data(), r.data(), n);
                yl = l;
                yr = r;
                break;
            case buffers::shared_input: st.process(l.data(), l.data(), yl.data(), yr.data(), n); break;
            case buffers::shared_in_place:
                st.process(l.data(), l.data(), l.data(), yr.data(), n);
                yl = l;
                break;
        }
        for (uint64_t i = 0; i < n; ++i) {
            ASSERT_BITS(bits(el[i]), yl[i]) << "block " << block << ", left sample " << i;
            ASSERT_BITS(bits(er[i]), yr[i]) << "block " << block << ", right sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, StereoNeutral,
                         testing::Values(buffers::apart, buffers::in_place, buffers::shared_input,
                                         buffers::shared_in_place));

TEST(StereoEngine, ResetAtPhaseZeroIsTheReset) {
    engine_fixture f;
    engine_set_parameter(&f.e, engine_param_amount, 80.0f);
    std::mt19937 rng(3);
    std::vector<float> x = noise(rng, 1000), y(1000);
    mono_process(&f.e, x.data(), y.data(), x.size());
    engine moved;
    std::memcpy(&moved, &f.e, sizeof moved);
    engine_reset(&f.e);
    engine reset;
    std::memcpy(&reset, &f.e, sizeof reset);
    std::memcpy(&f.e, &moved, sizeof moved);
    engine_reset_at_phase(&f.e, 0.0f);
    EXPECT_EQ(0, std::memcmp(&reset, &f.e, sizeof reset));
}

TEST(StereoEngine, ResetAtPhaseStartsOnThatPhaseWithoutAGlide) {
    const struct {
        float phase, expected;
    } cases[] = {{0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 0.0f}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {-1e-9f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        engine_fixture f;
        engine_reset_at_phase(&f.e, c.phase);
        const dh_flanger& fl = f.e.flanger;
        EXPECT_BITS(bits(c.expected), engine_lfo_phase(&f.e));
        EXPECT_BITS(bits(fl.centre_delay + dh_approx_sin_cycle(c.expected) * fl.amount), fl.comb.ff_delay);
        EXPECT_BITS(bits(fl.comb.ff_delay), fl.comb.ff_delay_current);
    }
}

// The reference for each Spread: a mono engine whose LFO starts at
// Spread / 360 of a cycle, fed the right channel, under the same changes.
TEST(StereoEngine, RightChannelIsTheMonoEngineStartedAtSpread) {
    const uint32_t seed = test_seed(360);
    SEED_TRACE(seed);
    for (float spread : {0.0f, 45.0f, 90.0f, 137.5f, 180.0f}) {
        SCOPED_TRACE(spread);
        std::mt19937 rng(seed);
        stereo_fixture st(spread);
        engine_fixture left, right;
        engine_reset_at_phase(&right.e, spread / 360.0f);
        for (int block = 0; block < 60; ++block) {
            if (block % 4 == 0) random_change(rng, st, &left.e, &right.e);
            const uint64_t n = block_length(rng);
            std::vector<float> l = noise(rng, n), r = noise(rng, n), el(n), er(n), yl(n), yr(n);
            mono_process(&left.e, l.data(), el.data(), n);
            mono_process(&right.e, r.data(), er.data(), n);
            st.process(l.data(), r.data(), yl.data(), yr.data(), n);
            for (uint64_t i = 0; i < n; ++i) {
                ASSERT_BITS(bits(el[i]), yl[i]) << "block " << block << ", sample " << i;
                ASSERT_BITS(bits(er[i]), yr[i]) << "block " << block << ", sample " << i;
            }
        }
    }
}

TEST(StereoEngine, MixGains) {
    const struct {
        float mix;
        uint32_t direct, swept, input;
    } exact[] = {
        {50.0f, 0x3F350481u, 0x3F350481u, 0u},  // the mono's 0.7071
        {0.0f, 0u, 0u, bits(1.0f)},
        {100.0f, 0u, bits(1.0f), 0u},
    };
    for (const auto& c : exact) {
        SCOPED_TRACE(c.mix);
        stereo_fixture st(90.0f, c.mix);
        for (const engine& e : st.s.channel) {
            EXPECT_BITS(c.direct, e.flanger.comb.blend.target);
            EXPECT_BITS(c.swept, e.flanger.comb.ff.target);
        }
        EXPECT_BITS(c.input, st.s.direct_input.target);
    }
    // In between: equal power of the whole direct path and the swept one,
    // the direct path wholly the comb's above 50 %.
    for (float mix : {1.0f, 25.0f, 49.9f, 50.1f, 75.0f, 99.0f}) {
        SCOPED_TRACE(mix);
        stereo_fixture st(90.0f, mix);
        const dh_comb& c = st.s.channel[0].flanger.comb;
        const double direct = static_cast<double>(c.blend.target) + static_cast<double>(st.s.direct_input.target);
        const double swept = static_cast<double>(c.ff.target);
        EXPECT_NEAR(1.0, direct * direct + swept * swept, 1e-6);
        EXPECT_NEAR(std::sin(static_cast<double>(mix) / 100.0 * 1.5707963267948966), swept, 1e-6);
        if (mix > 50.0f) {
            EXPECT_EQ(0.0f, st.s.direct_input.target);
        } else {
            EXPECT_EQ(c.blend.target, c.ff.target);
        }
    }
}

// Mix 0 % is the input, at unity: the feedback ring that the comb's direct
// path carries is left out too.
TEST(StereoEngine, MixZeroIsTheInput) {
    std::mt19937 rng(7);
    for (float feedback : {0.0f, 90.0f, -99.9f}) {
        SCOPED_TRACE(feedback);
        stereo_fixture st(90.0f, 0.0f);
        st.set(engine_param_feedback, feedback);
        stereo_engine_reset(&st.s);
        std::vector<float> l = noise(rng, 4000), r = noise(rng, 4000), yl(4000), yr(4000);
        st.process(l.data(), r.data(), yl.data(), yr.data(), l.size());
        for (size_t i = 0; i < l.size(); ++i) {
            ASSERT_EQ(l[i], yl[i]) << i;
            ASSERT_EQ(r[i], yr[i]) << i;
        }
    }
}

// Mix 100 %, Amount 0, Feedback 0: the swept tap alone, a fixed delay of
// 1 ms (48 samples and a fraction of 3.8e-6) at unity.
TEST(StereoEngine, MixFullIsTheSweptPathAlone) {
    std::mt19937 rng(8);
    stereo_fixture st(90.0f, 100.0f);
    st.set(engine_param_amount, 0.0f);
    stereo_engine_reset(&st.s);
    std::vector<float> l = noise(rng, 2000), r = noise(rng, 2000), yl(2000), yr(2000);
    st.process(l.data(), r.data(), yl.data(), yr.data(), l.size());
    for (size_t i = 0; i < 48; ++i) ASSERT_EQ(0.0f, yl[i]);
    for (size_t i = 49; i < l.size(); ++i) {
        ASSERT_NEAR(l[i - 48], yl[i], 1e-5) << i;
        ASSERT_NEAR(r[i - 48], yr[i], 1e-5) << i;
    }
}

// Output scales the flanger's output after it; a change glides and lands
// on the new gain exactly.
TEST(StereoEngine, OutputGainAfterTheFlanger) {
    std::mt19937 rng(9);
    stereo_fixture st(0.0f), ref(0.0f);
    st.set(stereo_param_output, -6.0f);
    stereo_engine_reset(&st.s);
    const float g = st.s.output.target;
    EXPECT_NEAR(0.501187, g, 1e-6);
    std::vector<float> l = noise(rng, 3000), r = noise(rng, 3000), yl(3000), yr(3000), el(3000), er(3000);
    st.process(l.data(), r.data(), yl.data(), yr.data(), l.size());
    ref.process(l.data(), r.data(), el.data(), er.data(), l.size());
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_BITS(bits(fp_env_mul_as_x86(el[i], g)), yl[i]) << i;
        ASSERT_BITS(bits(fp_env_mul_as_x86(er[i], g)), yr[i]) << i;
    }
    // Up to +12 dB while running: no step at the change, there within a second.
    st.set(stereo_param_output, 12.0f);
    std::vector<float> one(1, 0.0f), y1(1), y2(1);
    float before = st.s.output.current;
    st.process(one.data(), one.data(), y1.data(), y2.data(), 1);
    EXPECT_LT(st.s.output.current - before, 0.002f);
    std::vector<float> z(48000, 0.0f), zl(48000), zr(48000);
    st.process(z.data(), z.data(), zl.data(), zr.data(), z.size());
    EXPECT_BITS(bits(st.s.output.target), st.s.output.current);
    EXPECT_NEAR(3.981072, st.s.output.target, 1e-6);
}

// A sine through the bypass: engaging it crossfades to the input in about
// 10 ms (no sample-to-sample step larger than the signals' own plus the
// crossfade's share), then the input comes out exactly; releasing it comes
// back to the flanger, which kept running, so that from then on the output
// is that of an engine that was never bypassed.
TEST(StereoEngine, BypassCrossfadesAndKeepsTheRing) {
    const size_t n = 24000, engage = 6000, release = 12000, fade = 480;
    const std::vector<float> x = sine(n, 440.0f, 0.5f);
    stereo_fixture st, ref;
    for (stereo_fixture* f : {&st, &ref}) {
        f->set(engine_param_amount, 100.0f);
        f->set(engine_param_feedback, 70.0f);
        stereo_engine_reset(&f->s);
    }
    std::vector<float> yl(n), yr(n), wl(n), wr(n);
    ref.process(x.data(), x.data(), wl.data(), wr.data(), n);
    const size_t blocks[] = {0, engage, release, n};
    for (size_t b = 0; b + 1 < 4; ++b) {
        if (b == 1) st.set(stereo_param_bypass, 1.0f);
        if (b == 2) st.set(stereo_param_bypass, 0.0f);
        // Odd block lengths, to cross the copies' chunks at odd places.
        for (size_t at = blocks[b]; at < blocks[b + 1]; at += 333) {
            const size_t m = std::min<size_t>(333, blocks[b + 1] - at);
            st.process(x.data() + at, x.data() + at, yl.data() + at, yr.data() + at, m);
        }
    }
    for (size_t i = engage + fade + 1; i < release; ++i) ASSERT_BITS(bits(x[i]), yl[i]) << i;
    EXPECT_NE(bits(x[engage + fade - 10]), bits(yl[engage + fade - 10]));
    for (size_t i = release + fade + 1; i < n; ++i) {
        ASSERT_BITS(bits(wl[i]), yl[i]) << i;
        ASSERT_BITS(bits(wr[i]), yr[i]) << i;
    }
    // y = w (1 - f) + x f moves per sample by at most the larger of the
    // two signals' own steps plus the crossfade's step times their distance.
    const std::vector<float>* outs[2] = {&yl, &yr};
    const std::vector<float>* wets[2] = {&wl, &wr};
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& w = *wets[c];
        float apart = 0.0f;
        for (size_t i = 0; i < n; ++i) apart = std::max(apart, std::fabs(w[i] - x[i]));
        const float bound = std::max(max_step(w, 1000, n), max_step(x, 0, n)) + st.s.fade_step * apart + 1e-6f;
        EXPECT_LE(max_step(*outs[c], engage - 10, engage + fade + 10), bound) << c;
        EXPECT_LE(max_step(*outs[c], release - 10, release + fade + 10), bound) << c;
        // A cut would step by up to their distance.
        EXPECT_GT(apart, 5.0f * bound) << c;
    }
}

// Spread from 0 to 180 while playing, a quarter cycle into the sweep: the
// right LFO moves half a cycle from the left one at once, so the right
// delay's target jumps from the top of the sweep to the bottom, and the
// delay glides there without a click.
TEST(StereoEngine, SpreadChangeWhilePlayingGlides) {
    const size_t n = 48000, change = 12000;
    const std::vector<float> x = sine(n, 440.0f, 0.5f);
    stereo_fixture st(0.0f), ref(0.0f);
    std::vector<float> yl(n), yr(n), wl(n), wr(n);
    ref.process(x.data(), x.data(), wl.data(), wr.data(), n);
    st.process(x.data(), x.data(), yl.data(), yr.data(), change);
    st.set(stereo_param_spread, 180.0f);
    const float left = engine_lfo_phase(&st.s.channel[0]);
    const float right = engine_lfo_phase(&st.s.channel[1]);
    EXPECT_NEAR(0.5, std::fmod(static_cast<double>(right - left) + 1.0, 1.0), 1e-6);
    const dh_comb& c = st.s.channel[1].flanger.comb;
    st.process(x.data() + change, x.data() + change, yl.data() + change, yr.data() + change, 48);
    EXPECT_GT(c.ff_delay_current - c.ff_delay, 0.0009f);  // still near the top, 1 ms above the target
    st.process(x.data() + change + 48, x.data() + change + 48, yl.data() + change + 48, yr.data() + change + 48,
               n - change - 48);
    EXPECT_NEAR(c.ff_delay, c.ff_delay_current, 1e-6);
    // The left channel never knew.
    for (size_t i = 0; i < n; ++i) ASSERT_BITS(bits(wl[i]), yl[i]) << i;
    EXPECT_LE(max_step(yr, change - 100, change + 4800), 1.05f * max_step(wr, 100, n));
}

// A NaN in one channel's input resets both engines after the block, so the
// next block starts clean on both and the right LFO is Spread ahead again.
TEST(StereoEngine, NonFiniteOutputResetsBothChannels) {
    std::mt19937 rng(11);
    stereo_fixture st(90.0f);
    std::vector<float> l = noise(rng, 512), r = noise(rng, 512), yl(512), yr(512);
    st.process(l.data(), r.data(), yl.data(), yr.data(), 512);
    l[100] = std::nanf("");
    st.process(l.data(), r.data(), yl.data(), yr.data(), 512);
    EXPECT_TRUE(std::isnan(yl[100]));
    engine_fixture left, right;
    engine_reset_at_phase(&right.e, 0.25f);
    l = noise(rng, 700);
    r = noise(rng, 700);
    std::vector<float> el(700), er(700);
    yl.resize(700);
    yr.resize(700);
    mono_process(&left.e, l.data(), el.data(), 700);
    mono_process(&right.e, r.data(), er.data(), 700);
    st.process(l.data(), r.data(), yl.data(), yr.data(), 700);
    for (size_t i = 0; i < 700; ++i) {
        ASSERT_BITS(bits(el[i]), yl[i]) << i;
        ASSERT_BITS(bits(er[i]), yr[i]) << i;
    }
}

// Below Mix 50 % the copies of the input are in use; the flanger still runs
// over the host's in-place buffers to the same bits as over apart ones.
TEST(StereoEngine, InPlaceBuffersBelowHalfMix) {
    std::mt19937 rng(12);
    stereo_fixture a(90.0f, 30.0f), b(90.0f, 30.0f);
    for (int block = 0; block < 20; ++block) {
        const uint64_t n = block_length(rng);
        std::vector<float> l = noise(rng, n), r = noise(rng, n), yl(n), yr(n);
        a.process(l.data(), r.data(), yl.data(), yr.data(), n);
        b.process(l.data(), r.data(), r.data(), l.data(), n);  // each output over the other input
        for (uint64_t i = 0; i < n; ++i) {
            ASSERT_BITS(bits(yl[i]), r[i]) << i;
            ASSERT_BITS(bits(yr[i]), l[i]) << i;
        }
    }
}

}  // namespace
