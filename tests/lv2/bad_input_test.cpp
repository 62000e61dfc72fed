// Bad input from an LV2 host: refused sample rates, control values out of
// range, NaN or unconnected, missing buffers, run(0), run() outside
// activate()/deactivate(). Each gives its specified answer and never
// writes where it should not.
#include <bit>
#include <cmath>
#include <limits>

#include "dsp/fp_env.h"
#include "lv2_fixture.h"

using namespace lv2test;

namespace {

using Values = std::array<float, parameterCount>;
constexpr std::uint32_t kBlock = 256;
constexpr int kBlocksPerPhase = 8;
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The output for the test signal, with the controls at phases[p] from block
// p * kBlocksPerPhase on (phases[0] before activate()).
std::vector<float> play(const std::vector<Values>& phases) {
    Lv2 lv2(48000.0);
    EXPECT_TRUE(lv2);
    if (!lv2) return {};
    const std::size_t blocks = phases.size() * kBlocksPerPhase;
    const std::vector<float> input = testSignal(blocks * kBlock, 7);
    std::vector<float> out(input.size());
    lv2.connectControls();
    std::copy(phases[0].begin(), phases[0].end(), lv2.controls);
    lv2.activate();
    for (std::size_t b = 0; b < blocks; ++b) {
        if (b % kBlocksPerPhase == 0)
            std::copy(phases[b / kBlocksPerPhase].begin(), phases[b / kBlocksPerPhase].end(), lv2.controls);
        lv2.connect(lv2PortInput, const_cast<float*>(&input[b * kBlock]));
        lv2.connect(lv2PortOutput, &out[b * kBlock]);
        lv2.run(kBlock);
    }
    return out;
}

void expectSameBits(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i])) << "sample " << i;
    }
}

TEST(Lv2BadInput, SampleRatesTheVst3SideRefusesGiveNoInstance) {
    const double refused[] = {0.0, -44100.0, std::nan(""), INFINITY, -INFINITY, 2.0e9, 1.0e-46};
    for (double rate : refused) {
        SCOPED_TRACE(rate);
        Lv2 lv2(rate);
        EXPECT_FALSE(lv2);
    }
    for (double rate : {8000.0, 44100.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Lv2 lv2(rate);
        EXPECT_TRUE(lv2);
    }
}

// Each row: what the host sets, and the values the plug-in must play instead.
TEST(Lv2BadInput, ControlValuesAreLimitedAndNanIsIgnored) {
    struct Case {
        const char* what;
        std::vector<Values> given, meant;
    };
    const Case cases[] = {
        {"beyond the ranges", {{30, 150, 120}, {-5, -1, -200}}, {{20, 100, 99.9f}, {0.01f, 0, -99.9f}}},
        {"infinities", {{inf, -inf, inf}, {-inf, inf, -inf}}, {{20, 0, 99.9f}, {0.01f, 100, -99.9f}}},
        {"NaN keeps the last good value",
         {{5, 80, 60}, {nan, nan, nan}, {nan, 30, nan}},
         {{5, 80, 60}, {5, 80, 60}, {5, 30, 60}}},
        {"NaN from the start keeps the defaults", {{nan, nan, nan}, {nan, 20, nan}}, {{1, 50, 0}, {1, 20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameBits(play(c.given), play(c.meant));
    }
}

TEST(Lv2BadInput, UnconnectedControlsPlayTheDefaultsOrTheLastValue) {
    const std::vector<float> want = play({{1, 50, 0}});
    Lv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    const std::vector<float> input = testSignal(want.size(), 7);
    std::vector<float> out(input.size());
    lv2.connect(lv2PortInput, const_cast<float*>(input.data()));
    lv2.connect(lv2PortOutput, out.data());
    lv2.activate();
    lv2.run(static_cast<std::uint32_t>(input.size()));
    expectSameBits(out, want);

    // Connected for a while, then taken away: the last values stay.
    const std::vector<float> held = play({{5, 80, 60}, {5, 80, 60}});
    Lv2 again(48000.0);
    ASSERT_TRUE(again);
    again.connectControls();
    std::copy_n(Values{5, 80, 60}.begin(), parameterCount, again.controls);
    again.activate();
    std::vector<float> got(held.size());
    const std::vector<float> input2 = testSignal(held.size(), 7);
    for (std::size_t b = 0; b < held.size() / kBlock; ++b) {
        if (b == kBlocksPerPhase) {
            for (std::uint32_t k = 0; k < parameterCount; ++k) again.connect(k, nullptr);
            std::copy_n(Values{0.5f, 10, -10}.begin(), parameterCount, again.controls);
        }
        again.connect(lv2PortInput, const_cast<float*>(&input2[b * kBlock]));
        again.connect(lv2PortOutput, &got[b * kBlock]);
        again.run(kBlock);
    }
    expectSameBits(got, held);
}

TEST(Lv2BadInput, MissingBuffersAndEmptyRunsWriteNothingTheyShouldNot) {
    const float mark = 7.0f;
    std::vector<float> in = testSignal(kBlock, 7), out(kBlock, mark);
    const std::vector<float> original = in;
    Lv2 lv2(44100.0);
    ASSERT_TRUE(lv2);
    lv2.connectControls();
    lv2.connect(99, out.data());  // no such port: ignored
    lv2.activate();

    // No output: nothing to write, the input stays as it was.
    lv2.connect(lv2PortInput, in.data());
    lv2.run(kBlock);
    EXPECT_EQ(in, original);
    EXPECT_EQ(out, std::vector<float>(kBlock, mark));

    // No input: silence out.
    lv2.connect(lv2PortInput, nullptr);
    lv2.connect(lv2PortOutput, out.data());
    lv2.run(kBlock);
    EXPECT_EQ(out, std::vector<float>(kBlock, 0.0f));

    // Zero samples touch no buffer.
    std::fill(out.begin(), out.end(), mark);
    lv2.connect(lv2PortInput, in.data());
    lv2.run(0);
    EXPECT_EQ(out, std::vector<float>(kBlock, mark));
    EXPECT_EQ(in, original);

    // Nothing connected at all.
    for (std::uint32_t p = 0; p < lv2PortCount; ++p) lv2.connect(p, nullptr);
    lv2.run(kBlock);
    lv2.run(0);
}

// Before activate() and after deactivate(): silence, and the next activation
// starts afresh as a new instance does.
TEST(Lv2BadInput, RunOutsideActivationGivesSilenceAndTheNextActivationStartsAfresh) {
    const std::vector<float> fresh = play({{5, 80, 60}});
    const std::vector<float> input = testSignal(fresh.size(), 7);
    std::vector<float> out(fresh.size(), 7.0f);
    Lv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    lv2.connectControls();
    std::copy_n(Values{5, 80, 60}.begin(), parameterCount, lv2.controls);
    lv2.connect(lv2PortInput, const_cast<float*>(input.data()));
    lv2.connect(lv2PortOutput, out.data());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before activate" : "after deactivate");
        lv2.run(kBlock);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + kBlock), std::vector<float>(kBlock, 0.0f));
        lv2.activate();
        for (std::size_t b = 0; b < fresh.size() / kBlock; ++b) {
            lv2.connect(lv2PortInput, const_cast<float*>(&input[b * kBlock]));
            lv2.connect(lv2PortOutput, &out[b * kBlock]);
            lv2.run(kBlock);
        }
        expectSameBits(out, fresh);
        lv2.deactivate();
        lv2.connect(lv2PortInput, const_cast<float*>(input.data()));
        lv2.connect(lv2PortOutput, out.data());
    }
}

#if defined(__x86_64__)
// run() flushes denormals for itself and gives the host's FTZ and DAZ back.
TEST(Lv2BadInput, RunLeavesTheHostsFlushSettingAsItWas) {
    std::vector<float> buf = testSignal(4096, 7);
    Lv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    lv2.connectControls();
    lv2.connect(lv2PortInput, buf.data());
    lv2.connect(lv2PortOutput, buf.data());
    lv2.activate();
    const unsigned int saved = _mm_getcsr();
    for (unsigned int host : {0u, 0x8000u, 0x0040u, 0x8040u}) {
        SCOPED_TRACE(host);
        _mm_setcsr((saved & ~fp_env_flush_bits) | host);
        lv2.run(4096);
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after & fp_env_flush_bits, host);
    }
}
#endif

}  // namespace
