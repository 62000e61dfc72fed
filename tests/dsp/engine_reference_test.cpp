// engine_process against the reference (dh_flanger_process), bit for bit,
// over long seeded random automation: parameter changes between blocks
// (in range, at the ends and beyond them), block lengths from 0 up, sample
// rate changes, silence and noise, in-place buffers. Each case runs with
// every form of the lanes path this build and processor have: one lane,
// four and eight (one lane only in the scalar build).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "tests/dsp/engine_fixture.h"
#include "tests/dsp/test_support.h"

namespace {

struct automation {
    std::mt19937 rng;
    bool specials;     // also non-finite and absurd values
    bool mix = false;  // also the blend and feedforward gains' targets, as a wet/dry mix moves them

    float pick(float lo, float hi, std::initializer_list<float> edges) {
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        const float r = u(rng);
        if (r < 0.15f) {
            std::uniform_int_distribution<size_t> e(0, edges.size() - 1);
            return edges.begin()[e(rng)];
        }
        return lo + (hi - lo) * u(rng);
    }
    void change(engine* a, engine* b) {
        std::uniform_int_distribution<int> which(0, 9);
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const int w = which(rng);
        uint64_t index = 0;
        float value = 0.0f;
        if (w <= 2) {
            index = engine_param_rate;
            value = pick(0.01f, 20.0f, {0.01f, 20.0f, 0.0f, 1.0f, 5000.0f, -3.0f});
        } else if (w <= 5) {
            index = engine_param_amount;
            value = pick(0.0f, 100.0f, {0.0f, 100.0f, 150.0f, 1000.0f, -200.0f, 1e9f});
        } else if (w <= 8) {
            index = engine_param_feedback;
            value = pick(-99.9f, 99.9f, {-99.9f, 99.9f, 0.0f, -0.0f, 100.0f, -100.0f});
        } else {
            index = 3;
            value = 1.0f;
        }
        if (specials && which(rng) == 0) {
            std::uniform_int_distribution<int> s(0, 2);
            const float sp[] = {nan, inf, -inf};
            value = sp[s(rng)];
        }
        engine_set_parameter(a, index, value);
        engine_set_parameter(b, index, value);
        if (mix && which(rng) < 4) {
            const float g = pick(0.0f, 1.0f, {0.0f, 0.7071f, 1.0f, -0.5f});
            dh_comb_gain& ga = which(rng) < 5 ? a->flanger.comb.blend : a->flanger.comb.ff;
            dh_comb_gain& gb = &ga == &a->flanger.comb.blend ? b->flanger.comb.blend : b->flanger.comb.ff;
            ga.target = g;
            gb.target = g;
        }
    }
};

// Bit patterns must match, except that with non-finite parameters any NaN
// matches any NaN: which operand's NaN an addition passes on depends on the
// order the compiler gives its operands, which no rule here pins down.
uint32_t pattern(float v, bool specials) { return specials && std::isnan(v) ? 0x7FC00000u : bits(v); }

uint64_t block_length(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9), tiny(0, 3), small(1, 300), large(300, 5000);
    const int k = kind(rng);
    return static_cast<uint64_t>(k == 0 ? tiny(rng) : k < 7 ? small(rng) : large(rng));
}

// The reference's block, as engine_process is called.
void reference_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger_process(&e->flanger, x[0], y[0], n);
}

// The forms this build runs here, all but the reference itself.
std::vector<engine_form> forms_here() {
    std::vector<engine_form> v;
    for (engine_form f : {engine_form::lanes1, engine_form::lanes4, engine_form::lanes8}) {
        if (f <= engine_widest_form()) v.push_back(f);
    }
    return v;
}

// The form under test: engine_use_form(e, form) on the engine.
class EngineReference : public testing::TestWithParam<engine_form> {
protected:
    void use_form(engine* e) { ASSERT_TRUE(engine_use_form(e, GetParam())); }
};

// A build that runs every block on the reference (SWEEPCOMB_ENGINE_REFERENCE)
// has no other form to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EngineReference);
INSTANTIATE_TEST_SUITE_P(Forms, EngineReference, testing::ValuesIn(forms_here()),
                         [](const testing::TestParamInfo<engine_form>& i) {
                             return i.param == engine_form::lanes8   ? "Lanes8"
                                    : i.param == engine_form::lanes4 ? "Lanes4"
                                                                     : "Lanes1";
                         });

void run(const uint32_t seed, bool specials, uint64_t total, engine_form form, bool mix = false) {
    SEED_TRACE(seed);
    automation autom{std::mt19937(seed), specials, mix};
    std::mt19937& rng = autom.rng;
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> coin(0, 99);
    const float rates[] = {1200.0f, 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 1200000.0f};
    std::uniform_int_distribution<size_t> rate_pick(0, std::size(rates) - 1);

    engine_fixture fast(48000.0f), reference(48000.0f);
    ASSERT_TRUE(engine_use_form(&fast.e, form));
    std::vector<float> x, y_fast, y_reference;
    uint64_t done = 0;
    for (int block = 0; done < total; ++block) {
        if (coin(rng) < 2) {
            const float fs = rates[rate_pick(rng)];
            fast.activate(fs);
            reference.activate(fs);
        }
        for (int c = coin(rng) % 4; c > 0; --c) autom.change(&fast.e, &reference.e);
        const uint64_t n = block_length(rng);
        x.resize(n);
        const bool silent = coin(rng) < 10;
        for (float& v : x) v = silent ? 0.0f : noise(rng);
        y_reference.assign(n, 0.0f);
        const float* xr[1] = {x.data()};
        float* yr[1] = {y_reference.data()};
        reference_process(&reference.e, xr, yr, n);
        // Every other block in place, as hosts may pass one buffer for both.
        y_fast = x;
        const float* xf[1] = {block % 2 ? y_fast.data() : x.data()};
        float* yf[1] = {y_fast.data()};
        engine_process(&fast.e, xf, yf, n);
        for (uint64_t i = 0; i < n; ++i) {
            ASSERT_EQ(pattern(y_reference[i], specials), pattern(y_fast[i], specials))
                << "block " << block << " sample " << i << " of " << n;
        }
        const dh_flanger &a = reference.e.flanger, &b = fast.e.flanger;
        ASSERT_EQ(pattern(a.lfo.phase, specials), pattern(b.lfo.phase, specials)) << "block " << block;
        ASSERT_EQ(pattern(a.comb.ff_delay, specials), pattern(b.comb.ff_delay, specials)) << "block " << block;
        ASSERT_EQ(pattern(a.comb.ff_delay_current, specials), pattern(b.comb.ff_delay_current, specials))
            << "block " << block;
        ASSERT_EQ(a.comb.ff_int, b.comb.ff_int) << "block " << block;
        ASSERT_EQ(pattern(a.comb.ff_frac, specials), pattern(b.comb.ff_frac, specials)) << "block " << block;
        ASSERT_EQ(pattern(a.comb.blend.current, specials), pattern(b.comb.blend.current, specials))
            << "block " << block;
        ASSERT_EQ(pattern(a.comb.ff.current, specials), pattern(b.comb.ff.current, specials)) << "block " << block;
        ASSERT_EQ(pattern(a.comb.fb.current, specials), pattern(b.comb.fb.current, specials)) << "block " << block;
        ASSERT_EQ(a.memory.write_index, b.memory.write_index) << "block " << block;
        done += n;
    }
}

TEST_P(EngineReference, SameBitsOverRandomAutomation) { run(test_seed(11u), false, 6000000, GetParam()); }

TEST_P(EngineReference, SameBitsWithNonFiniteParameters) { run(test_seed(12u), true, 2000000, GetParam()); }

// The blend and feedforward gains moving too, not only the feedback gain.
TEST_P(EngineReference, SameBitsWithEveryGainMoving) { run(test_seed(17u), false, 2000000, GetParam(), true); }

// As the processor runs it: denormals flushed to zero and read as zero.
TEST_P(EngineReference, SameBitsWithDenormalsFlushed) {
    const fp_env_state fp = fp_env_flush_denormals();
    run(test_seed(15u), false, 3000000, GetParam());
    fp_env_restore(fp);
}

// Blocks of 256 samples of seeded noise through both engines as they are
// set up, every output compared.
void same_bits_over_noise(engine_fixture& reference, engine_fixture& fast, uint32_t seed, int blocks) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(256), ya(256), yb(256);
    for (int block = 0; block < blocks; ++block) {
        for (float& v : x) v = noise(rng);
        const float* xp[1] = {x.data()};
        float* pa[1] = {ya.data()};
        float* pb[1] = {yb.data()};
        reference_process(&reference.e, xp, pa, 256);
        engine_process(&fast.e, xp, pb, 256);
        ASSERT_EQ(0, std::memcmp(ya.data(), yb.data(), sizeof(float) * 256)) << "block " << block;
    }
}

// The fast sweep of the benchmark, long enough for many LFO cycles with the
// delay smoother both landing and lagging.
TEST_P(EngineReference, SameBitsInTheFastSweep) {
    engine_fixture fast, reference;
    use_form(&fast.e);
    for (engine* e : {&fast.e, &reference.e}) {
        engine_set_parameter(e, engine_param_rate, 20.0f);
        engine_set_parameter(e, engine_param_amount, 100.0f);
        engine_set_parameter(e, engine_param_feedback, 90.0f);
    }
    same_bits_over_noise(reference, fast, test_seed(13u), 4000);
}

// Phase increments whose sums with the phase round to a tie in some binade
// (the rounding then follows the phase's last bit), tiny and large ones,
// random ones, each started just below the binade edges and the wrap.
TEST_P(EngineReference, SameBitsForPhaseRoundingCornerCases) {
    const uint32_t seed = test_seed(14u);
    SEED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<float> increments = {3.0f * 0x1p-25f,
                                     0x1p-24f + 0x1p-26f,
                                     0x1p-23f + 0x1p-25f,
                                     5.0f * 0x1p-27f,
                                     6e-8f,
                                     0x1p-24f,
                                     0.25f,
                                     0.5f,
                                     0.375f,
                                     std::nextafter(1.0f, 0.0f),
                                     0.999f};
    std::uniform_int_distribution<uint32_t> pattern(bits(6e-8f), bits(0.99f));
    for (int i = 0; i < 40; ++i) increments.push_back(from_bits(pattern(rng)));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> len(1, 700);
    for (float inc : increments) {
        for (float edge : {0.0f, 0.25f, 0.5f, 1.0f, 0.0078125f, -1.0f}) {
            float start = edge < 0.0f ? unit(rng) : edge - 300.0f * inc;
            if (!(start >= 0.0f && start < 1.0f)) start = 0.0f;
            SCOPED_TRACE(testing::Message() << std::hexfloat << "increment " << inc << ", phase " << start);
            engine_fixture fast, reference;
            use_form(&fast.e);
            for (engine* e : {&fast.e, &reference.e}) {
                e->flanger.lfo.increment = inc;
                e->flanger.lfo.phase = start;
            }
            std::vector<float> x(700), ya(700), yb(700);
            for (int block = 0; block < 6; ++block) {
                const uint64_t n = static_cast<uint64_t>(len(rng));
                for (uint64_t k = 0; k < n; ++k) x[k] = noise(rng);
                const float* xp[1] = {x.data()};
                float* pa[1] = {ya.data()};
                float* pb[1] = {yb.data()};
                reference_process(&reference.e, xp, pa, n);
                engine_process(&fast.e, xp, pb, n);
                ASSERT_EQ(0, std::memcmp(ya.data(), yb.data(), n * sizeof(float))) << "block " << block;
                ASSERT_EQ(bits(reference.e.flanger.lfo.phase), bits(fast.e.flanger.lfo.phase)) << "block " << block;
            }
        }
    }
}

}  // namespace

// At 32 kHz 2 ms is exactly 64 cells and the ring holds 65: with the LFO
// held at its peak (phase 0.25, no increment) and Amount 100 % the
// feedforward tap is len - 1 whole cells back with no fraction, the one
// place where the cell before it wraps onto the one just written.
TEST_P(EngineReference, SameBitsWhereTheDelayReachesTheRingsLength) {
    engine_fixture fast(32000.0f), reference(32000.0f);
    use_form(&fast.e);
    for (engine* e : {&fast.e, &reference.e}) {
        engine_set_parameter(e, engine_param_amount, 100.0f);
        engine_set_parameter(e, engine_param_feedback, 60.0f);
        e->flanger.lfo.phase = 0.25f;
        e->flanger.lfo.increment = 0.0f;
    }
    // The delay glides to the peak in about 60 blocks.
    same_bits_over_noise(reference, fast, test_seed(16u), 100);
    EXPECT_EQ(reference.e.flanger.comb.ff_int + 1, reference.e.flanger.comb.length);
}
