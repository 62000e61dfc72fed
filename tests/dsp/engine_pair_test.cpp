// engine_process_pair_seen_finite against two references, bit for bit: a
// pair of engines at one setting, the right one started at another phase,
// under the same long seeded random automation as the single engine
// (dsp/engine_reference_test.cpp), in every form of the lanes path this
// build and processor have, with the ways a stereo host hands over its
// buffers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dsp/engine.h"
#include "dsp/engine_controls.h"
#include "tests/dsp/engine_automation.h"
#include "tests/dsp/engine_fixture.h"
#include "tests/dsp/test_support.h"

namespace {

class EnginePair : public testing::TestWithParam<engine_form> {};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EnginePair);
INSTANTIATE_TEST_SUITE_P(Forms, EnginePair, testing::ValuesIn(forms_here()),
                         [](const testing::TestParamInfo<engine_form>& i) { return form_name(i.param); });

// Apart, each channel in place, one input for both, the left input in
// place on the right output.
enum class buffers { apart, in_place, shared_input, left_in_right_out };

void run_pair(uint32_t seed, bool specials, bool mix, uint64_t total, engine_form form) {
    SEED_TRACE(seed);
    automation autom{std::mt19937(seed), specials, mix};
    std::mt19937& rng = autom.rng;
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f), unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> coin(0, 99), how_pick(0, 3);
    const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    std::uniform_int_distribution<size_t> rate_pick(0, std::size(rates) - 1);

    engine_fixture left(48000.0f), right(48000.0f), ref_left(48000.0f), ref_right(48000.0f);
    ASSERT_TRUE(engine_use_form(&left.e, form));
    ASSERT_TRUE(engine_use_form(&right.e, form));
    const auto activate = [&](float fs) {
        const float phase = unit(rng);
        for (engine_fixture* f : {&left, &right, &ref_left, &ref_right}) f->activate(fs);
        engine_reset_at_phase(&right.e, phase);
        engine_reset_at_phase(&ref_right.e, phase);
    };
    activate(48000.0f);
    uint64_t done = 0;
    for (int block = 0; done < total; ++block) {
        if (coin(rng) < 2) activate(rates[rate_pick(rng)]);
        for (int c = coin(rng) % 4; c > 0; --c) autom.change({&left.e, &right.e, &ref_left.e, &ref_right.e});
        const uint64_t n = block_length(rng);
        std::vector<float> xl(n), xr(n), el(n), er(n);
        const auto how = static_cast<buffers>(how_pick(rng));
        for (float& v : xl) v = noise(rng);
        for (float& v : xr) v = how == buffers::shared_input ? 0.0f : noise(rng);
        if (how == buffers::shared_input) xr = xl;
        {
            const float* x[1] = {xl.data()};
            float* y[1] = {el.data()};
            reference_process(&ref_left.e, x, y, n);
            x[0] = xr.data();
            y[0] = er.data();
            reference_process(&ref_right.e, x, y, n);
        }
        std::vector<float> yl(n, 7.0f), yr(n, 7.0f);
        const float* x[2] = {xl.data(), xr.data()};
        float* y[2] = {yl.data(), yr.data()};
        switch (how) {
            case buffers::apart: break;
            case buffers::in_place:
                yl = xl;
                yr = xr;
                x[0] = yl.data();
                x[1] = yr.data();
                break;
            case buffers::shared_input: x[1] = x[0]; break;
            case buffers::left_in_right_out:
                yr = xl;
                x[0] = yr.data();
                break;
        }
        engine_process_pair_seen_finite(&left.e, &right.e, x, y, n);
        for (uint64_t i = 0; i < n; ++i) {
            ASSERT_EQ(pattern(el[i], specials), pattern(yl[i], specials))
                << "block " << block << ", left sample " << i << " of " << n;
            ASSERT_EQ(pattern(er[i], specials), pattern(yr[i], specials))
                << "block " << block << ", right sample " << i << " of " << n;
        }
        ASSERT_TRUE(same_state(ref_left.e, left.e, specials)) << "block " << block << ", left";
        ASSERT_TRUE(same_state(ref_right.e, right.e, specials)) << "block " << block << ", right";
        done += n;
    }
}

TEST_P(EnginePair, SameBitsOverRandomAutomation) { run_pair(test_seed(31u), false, false, 3000000, GetParam()); }

TEST_P(EnginePair, SameBitsWithNonFiniteParameters) { run_pair(test_seed(32u), true, false, 1000000, GetParam()); }

// The blend and feedforward gains moving too, as the stereo Mix moves them.
TEST_P(EnginePair, SameBitsWithEveryGainMoving) { run_pair(test_seed(33u), false, true, 1000000, GetParam()); }

}  // namespace
