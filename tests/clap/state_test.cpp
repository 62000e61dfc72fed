// The state: the VST 3 module's 12 bytes, saved and loaded through streams
// that move one byte per call, refused whole when it is not a state, and
// loaded while the plug-in runs.
#include <cmath>
#include <cstring>

#include "clap_fixture.h"
#include "clap_host/streams.h"
#include "tests/state_bytes.h"

using namespace claptest;
using namespace clap;

namespace {

TEST(ClapState, SavesTheVst3ModulesBytesOneByteAtATime) {
    Mono m;
    ASSERT_TRUE(m);
    const double x[parameterCount] = {0.3, 0.8, 0.15};
    clap_host::EventList e;
    for (std::uint32_t k = 0; k < parameterCount; ++k) e.param(0, k, x[k]);
    m.instance->flush(e.list());
    Vst3 vst3;
    vst3.start(48000.0, 64, x);
    for (std::uint64_t chunk : {0u, 1u, 5u, 23u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(m.instance->save(chunk), vst3.state());
    }
    // A stream that fails or takes nothing fails the save, and it ends.
    clap_host::OutStream failing(5, 6), stalled(0, -1, true);
    EXPECT_FALSE(m.instance->state()->save(m.instance->plugin(), failing.stream()));
    EXPECT_FALSE(m.instance->state()->save(m.instance->plugin(), stalled.stream()));
    EXPECT_EQ(stalled.writes, 1);
    EXPECT_FALSE(m.instance->state()->save(m.instance->plugin(), nullptr));
}

TEST(ClapState, LoadsOneByteAtATimeLimitsToTheRangesAndAsksForARescan) {
    Mono m;
    ASSERT_TRUE(m);
    clap_host::InStream s(stateBytes(2.5f, 250.0f, -40.0f), 1);
    ASSERT_TRUE(m.instance->state()->load(m.instance->plugin(), s.stream()));
    EXPECT_GE(s.reads, 13);  // to the end of the stream
    EXPECT_EQ(plainOf(0, m.instance->value(0)), 2.5f);
    EXPECT_EQ(plainOf(1, m.instance->value(1)), 100.0f);
    EXPECT_EQ(plainOf(2, m.instance->value(2)), -40.0f);
    EXPECT_EQ(m.instance->save(), stateBytes(2.5f, 100.0f, -40.0f));
    EXPECT_EQ(m.host.rescans.load(), 1);
    EXPECT_EQ(m.host.rescanFlags.load(), CLAP_PARAM_RESCAN_VALUES);
    EXPECT_EQ(m.host.wrongThread.load(), 0);
    // Taken as it stands, to the sign of a zero, once a block has run.
    m.start(48000.0, 64);
    ASSERT_TRUE(m.instance->load(stateBytes(1.0f, 0.0f, -0.0f)));
    std::vector<float> in(64, 0.0f), out(64);
    m.block(in.data(), out.data(), 64, clap_host::EventList{});
    EXPECT_EQ(m.instance->save(), stateBytes(1.0f, 0.0f, -0.0f));
}

TEST(ClapState, RefusesWhatIsNotAStateAndChangesNothing) {
    const std::vector<std::uint8_t> good = stateBytes(3.0f, 20.0f, 10.0f);
    auto with = [](int k, float v) {
        float values[parameterCount] = {3.0f, 20.0f, 10.0f};
        values[k] = v;
        return stateBytes(values[0], values[1], values[2]);
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int64_t failAt;
    } rows[] = {
        {"empty", {}, -1},
        {"eleven bytes", {good.begin(), good.end() - 1}, -1},
        {"thirteen bytes", longer, -1},
        {"a long stream", std::vector<std::uint8_t>(4096, 0x41), -1},
        {"a NaN Rate", with(0, std::nanf("")), -1},
        {"an infinite Amount", with(1, INFINITY), -1},
        {"a negative infinite Feedback", with(2, -INFINITY), -1},
        {"a read error at once", good, 0},
        {"a read error after 6 bytes", good, 6},
        {"a read error at the end", good, 12},
    };
    Mono m;
    ASSERT_TRUE(m);
    ASSERT_TRUE(m.instance->load(stateBytes(7.0f, 70.0f, -70.0f)));
    const std::vector<std::uint8_t> before = m.instance->save();
    const int rescans = m.host.rescans.load();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clap_host::InStream s(r.bytes, 3, r.failAt);
        EXPECT_FALSE(m.instance->state()->load(m.instance->plugin(), s.stream()));
        EXPECT_EQ(m.instance->save(), before);
        EXPECT_EQ(plainOf(0, m.instance->value(0)), 7.0f);
    }
    EXPECT_FALSE(m.instance->state()->load(m.instance->plugin(), nullptr));
    EXPECT_EQ(m.host.rescans.load(), rescans);
}

// The validator's rule: the same values through flush or through process
// give the same state.
TEST(ClapState, FlushAndProcessGiveTheSameState) {
    Mono flushed, processed;
    ASSERT_TRUE(flushed && processed);
    clap_host::EventList e;
    e.param(0, 0, 0.123).param(0, 1, 0.456).param(0, 2, 0.789);
    flushed.instance->flush(e.list());
    processed.start(44100.0, 64);
    std::vector<float> in(64, 0.0f), out(64);
    processed.block(in.data(), out.data(), 64, e);
    EXPECT_EQ(flushed.instance->save(), processed.instance->save());
}

// A load while running reaches the engine at the next block, as the VST 3
// module's does; what the main thread reads meanwhile is the loaded state.
TEST(ClapState, ALoadWhileProcessingTakesEffectAtTheNextBlock) {
    const double x0[parameterCount] = {0.5, 0.5, 0.5};
    Mono m;
    m.start(48000.0, 128, x0);
    Vst3 vst3;
    vst3.start(48000.0, 128, x0);
    const std::vector<float> input = testSignal(128 * 40, 9);
    std::vector<float> got(128), want(128);
    clap_host::EventList none;
    host::ParameterChanges noChanges;
    const std::vector<std::uint8_t> loaded = stateBytes(6.0f, 90.0f, 85.0f);
    for (int b = 0; b < 40; ++b) {
        if (b == 10) {
            ASSERT_TRUE(m.instance->load(loaded, 1));
            EXPECT_EQ(m.instance->save(), loaded);  // before any block took it
            ASSERT_TRUE(vst3.setState(loaded));
        }
        m.block(&input[128 * b], got.data(), 128, none);
        vst3.block(&input[128 * b], want.data(), 128, noChanges);
        for (int i = 0; i < 128; ++i) ASSERT_EQ(bits(got[i]), bits(want[i])) << "block " << b << " sample " << i;
    }
    EXPECT_EQ(m.instance->save(), vst3.state());
}

}  // namespace
