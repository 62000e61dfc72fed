// The main thread loads, saves and reads values while the audio thread
// processes block after block with automation. Run under ThreadSanitizer as
// well (the tsan preset): the threads share only the two snapshots and the
// tail's words. For the mono and the stereo plug-in.
//
// State i carries Rate 2 + i/256 and Feedback -i/64, so a Rate names its
// state and the Feedback beside it shows whether the pair arrived whole;
// the audio thread automates only Amount.
#include <atomic>
#include <thread>

#include "clap_fixture.h"
#include "data/state_codec.h"
#include "data/stereo_state_codec.h"

using namespace claptest;

namespace {

#if defined(SWEEPCOMB_TESTS_EMULATED)
constexpr int loads = 500;
#else
constexpr int loads = 4000;
#endif

float rateOf(int i) { return 2.0f + static_cast<float>(i) / 256.0f; }
float feedbackOf(int i) { return -static_cast<float>(i) / 64.0f; }

// Load i's state, and Rate and Feedback out of a saved one (false: not a
// state), in the mono or the stereo format.
std::vector<std::uint8_t> stateOf(bool stereo, int i) {
    std::vector<std::uint8_t> bytes(stereo ? stereoStateSize : stateSize);
    const float amount = static_cast<float>(i % 101);
    if (stereo) {
        const float v[stereoParameterCount] = {rateOf(i), amount, feedbackOf(i), 30.0f, 40.0f, -3.0f, 0.0f};
        stereoStateEncode(v, bytes.data());
    } else {
        const float v[parameterCount] = {rateOf(i), amount, feedbackOf(i)};
        stateEncode(v, bytes.data());
    }
    return bytes;
}

bool rateAndFeedback(bool stereo, const std::vector<std::uint8_t>& bytes, float* rate, float* feedback) {
    float v[stereoParameterCount];
    if (!(stereo ? stereoStateDecode(bytes.data(), bytes.size(), v) : stateDecode(bytes.data(), bytes.size(), v)))
        return false;
    *rate = v[0];
    *feedback = v[2];
    return true;
}

class ClapConcurrency : public ::testing::TestWithParam<bool> {};

TEST_P(ClapConcurrency, LoadsSavesAndReadsDuringProcessingArriveWhole) {
    const bool stereo = GetParam();
    std::unique_ptr<reference::Driven> driven;
    if (stereo) {
        driven = std::make_unique<reference::Stereo>();
    } else {
        driven = std::make_unique<reference::Mono>();
    }
    reference::Driven& m = *driven;
    const clap::clap_id rate = m.ids[0], amount = m.ids[1], feedback = m.ids[2];
    m.start(48000.0, 32);
    const clap::clap_plugin_t* p = m.instance->plugin();
    std::vector<std::unique_ptr<clap_host::EventList>> automation;
    for (int j = 0; j < 16; ++j) {
        auto e = std::make_unique<clap_host::EventList>();
        e->param(0, amount, j / 16.0).param(17, amount, (j + 1) / 17.0);
        automation.push_back(std::move(e));
    }
    clap_host::Buffers buffers({m.channels}, {m.channels}, 32);
    for (std::uint32_t c = 0; c < m.channels; ++c)
        for (int i = 0; i < 32; ++i) buffers.in(0, c)[i] = i % 7 == 0 ? 0.5f : -0.25f;

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        m.host.setAudioThread(std::this_thread::get_id());
        for (int b = 0; !done; ++b) {
            p->process(p, &buffers.block(32, automation[b % 16]->list()));
            m.instance->tail()->get(p);
            ++blocks;
        }
    });
    while (blocks == 0) std::this_thread::yield();
    int wrong = 0;
    for (int i = 0; i < loads; ++i) {
        ASSERT_TRUE(m.instance->load(stateOf(stereo, i)));
        // Nothing else moves Rate or Feedback: whatever the audio thread has
        // taken by now, a save and the values show this load's pair.
        float savedRate = 0.0f, savedFeedback = 0.0f;
        ASSERT_TRUE(rateAndFeedback(stereo, m.instance->save(), &savedRate, &savedFeedback));
        wrong += bits(savedRate) != bits(rateOf(i)) || bits(savedFeedback) != bits(feedbackOf(i));
        // (As floats: -0 comes back from its normalized value as +0.)
        wrong += plainOf(0, m.instance->value(rate)) != rateOf(i);
        wrong += plainOf(2, m.instance->value(feedback)) != feedbackOf(i);
    }
    while (blocks < 100) std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m.host.wrongThread.load(), 0);
    EXPECT_EQ(m.host.rescans.load(), loads);
    // The audio thread took the last load: its own values say so.
    p->process(p, &buffers.block(32));
    EXPECT_EQ(bits(plainOf(0, m.instance->value(rate))), bits(rateOf(loads - 1)));
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, ClapConcurrency, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "stereo" : "mono"); });

}  // namespace
