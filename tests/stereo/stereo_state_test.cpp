// The stereo state: its bytes, a round trip, the limits on loaded values,
// and the refusal of anything but a whole, finite state of this format and
// version, by the processor and the controller alike, with nothing changed.
#include <cmath>
#include <limits>

#include "stereo_fixture.h"
#include "tests/state_bytes.h"

using namespace testing_stereo;

namespace {

TEST(StereoState, DefaultsAsBytes) {
    StereoProcessor pr;
    pr.start();
    const std::vector<std::uint8_t> want = {
        'S', 'C', 'S',  'T',  1, 0, 0,    0,                 // tag, version 1
        0,   0,   0x80, 0x3F, 0, 0, 0x48, 0x42, 0, 0, 0, 0,  // Rate, Amount, Feedback
        0,   0,   0xB4, 0x42, 0, 0, 0x48, 0x42, 0, 0, 0, 0,  // Spread, Mix, Output
        0,   0,   0,    0};                                  // Bypass
    EXPECT_EQ(pr.state(), want);
}

TEST(StereoState, RoundTripAndLimits) {
    StereoProcessor pr;
    pr.start();
    const float v[stereoParameterCount] = {5.0f, 80.0f, -60.0f, 137.5f, 25.0f, -6.0f, 1.0f};
    ASSERT_EQ(pr.load(stateBytes(v)), kResultOk);
    EXPECT_EQ(pr.state(), stateBytes(v));
    // Out of range: limited as the mono's are; a bypass of 0.7 is on.
    const float wild[stereoParameterCount] = {100.0f, 150.0f, -200.0f, 500.0f, -3.0f, 40.0f, 0.7f};
    const float limited[stereoParameterCount] = {20.0f, 100.0f, -99.9f, 180.0f, 0.0f, 12.0f, 1.0f};
    ASSERT_EQ(pr.load(stateBytes(wild)), kResultOk);
    EXPECT_EQ(pr.state(), stateBytes(limited));
    // The next block hands them to the engine.
    host::ProcessBuffers buf({2}, {2}, 16);
    pr.process(buf.block(16));
    EXPECT_EQ(bits(pr.p->engine.spread_phase), bits(0.5f));
    EXPECT_EQ(pr.p->engine.fade_target, 1.0f);
    StereoController ct;
    ASSERT_EQ(ct.load(stateBytes(wild)), kResultOk);
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        EXPECT_EQ(static_cast<float>(ct.c->parameters[k]), limited[k]) << k;
    }
}

std::vector<std::uint8_t> withValue(std::size_t k, float value) {
    float v[stereoParameterCount];
    for (std::size_t i = 0; i < stereoParameterCount; ++i) v[i] = defaults[i];
    v[k] = value;
    return stateBytes(v);
}

TEST(StereoState, RefusedWholeAndNothingChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::uint8_t> good = withValue(3, 45.0f);
    std::vector<std::uint8_t> tag = good, version = good, version0 = good, longer = good, shorter = good;
    tag[3] = 'X';
    version[4] = 2;
    version0[4] = 0;
    longer.push_back(0);
    shorter.pop_back();
    const std::vector<std::uint8_t> monoState = ::stateBytes(1.0f, 50.0f, 0.0f);  // the mono's defaults
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"unknown tag", tag},
        {"unknown version", version},
        {"version 0", version0},
        {"a byte long", longer},
        {"a byte short", shorter},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"empty", {}},
        {"the mono's 12 bytes", monoState},
        {"NaN Rate", withValue(0, nan)},
        {"infinite Output", withValue(5, inf)},
        {"minus infinite Spread", withValue(3, -inf)},
        {"NaN Bypass", withValue(6, nan)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StereoProcessor pr;
        pr.start();
        ASSERT_EQ(pr.load(good), kResultOk);
        host::ProcessBuffers buf({2}, {2}, 16);
        pr.process(buf.block(16));
        EXPECT_EQ(pr.load(c.bytes), kResultFalse);
        EXPECT_EQ(pr.p->stateLoaded, 0);
        EXPECT_EQ(pr.state(), good);
        StereoController ct;
        ASSERT_EQ(ct.load(good), kResultOk);
        EXPECT_EQ(ct.load(c.bytes), kResultFalse);
        EXPECT_EQ(ct.c->parameters[3], 45.0);
        EXPECT_EQ(ct.c->parameters[0], 1.0);
    }
}

}  // namespace
