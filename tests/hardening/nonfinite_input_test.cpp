// What a NaN or an infinity in the host's input does: the DSP processes it
// as given within its block; a block whose output is not finite clears the
// engine, so the next block is finite again instead of staying poisoned
// until the next activation. The parameters and the saved state are not
// touched by it. Large but finite input stays finite.
#include <cmath>
#include <limits>
#include <vector>

#include "hardening/hardening_fixture.h"
#include "host/memory_stream.h"

using namespace vst3;

namespace {

bool allFinite(const std::vector<float>& y) {
    for (float v : y)
        if (!std::isfinite(v)) return false;
    return true;
}

void block(hardening::Processor& p, std::vector<float>& x, std::vector<float>& y) {
    hardening::MonoBlock b(x.data(), y.data(), static_cast<std::int32_t>(x.size()));
    ASSERT_EQ(p.a->vtbl->process(p.a, &b.data), kResultOk);
}

TEST(NonFiniteInput, LastsOnlyTheBlockItArrivedIn) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        hardening::Processor p;
        ASSERT_EQ(p.initialize(), kResultOk);
        ASSERT_EQ(p.setup(48000.0), kResultOk);
        p.activateBuses();
        ASSERT_EQ(p.setActive(true), kResultOk);
        std::vector<float> x(256, 0.0f), y(256, 0.0f);
        x[10] = bad;
        block(p, x, y);
        EXPECT_FALSE(std::isfinite(y[10]));
        x[10] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            block(p, x, y);
            EXPECT_TRUE(allFinite(y)) << "block " << k << " after the bad sample";
        }

        // The same at the last sample of a block, and with feedback, where
        // the memory would otherwise pass it round for ever.
        host::MemoryStream feedback(
            {0, 0, 0x80, 0x3F, 0, 0, 0x48, 0x42, 0xCD, 0xCC, 0xC7, 0xC2});  // 1 Hz, 50 %, -99.9 %
        ASSERT_EQ(p.c->vtbl->setState(p.c, feedback.stream()), kResultOk);
        std::vector<float> noise(256);
        for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = (i % 7) * 0.1f - 0.3f;
        x = noise;
        x.back() = bad;
        block(p, x, y);
        EXPECT_FALSE(std::isfinite(y.back()));
        x = noise;
        for (int k = 0; k < 4; ++k) {
            block(p, x, y);
            EXPECT_TRUE(allFinite(y)) << "block " << k << " after the bad sample";
        }

        host::MemoryStream saved;
        ASSERT_EQ(p.c->vtbl->getState(p.c, saved.stream()), kResultOk);
        EXPECT_EQ(saved.data, std::vector<std::uint8_t>({0, 0, 0x80, 0x3F, 0, 0, 0x48, 0x42, 0xCD, 0xCC, 0xC7, 0xC2}))
            << "the parameters are untouched";
        p.c->vtbl->terminate(p.c);
    }
}

TEST(NonFiniteInput, LargeFiniteInputAtFullFeedbackStaysFinite) {
    hardening::Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    ASSERT_EQ(p.setup(48000.0), kResultOk);
    p.activateBuses();
    ASSERT_EQ(p.setActive(true), kResultOk);
    // Feedback 99.9 % (the last byte triple is 99.9 as a float) through a state load.
    host::MemoryStream state({0, 0, 0, 0x41, 0, 0, 0xC8, 0x42, 0xCD, 0xCC, 0xC7, 0x42});  // 8 Hz, 100 %, 99.9 %
    ASSERT_EQ(p.c->vtbl->setState(p.c, state.stream()), kResultOk);
    std::vector<float> x(480), y(480);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 ? 1e20f : -1e20f);
    for (int k = 0; k < 100; ++k) {
        block(p, x, y);
        ASSERT_TRUE(allFinite(y)) << "block " << k;
    }
    p.c->vtbl->terminate(p.c);
}

}  // namespace
