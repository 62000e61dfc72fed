// The main thread loads, saves and reads values while the audio thread
// processes block after block with automation. Run under ThreadSanitizer as
// well (the tsan preset): the threads share only the two snapshots and the
// tail's words.
//
// State i carries Rate 2 + i/256 and Feedback -i/64, so a Rate names its
// state and the Feedback beside it shows whether the pair arrived whole;
// the audio thread automates only Amount.
#include <atomic>
#include <thread>

#include "clap_fixture.h"
#include "data/state_codec.h"

using namespace claptest;

namespace {

#if defined(SWEEPCOMB_TESTS_EMULATED)
constexpr int loads = 500;
#else
constexpr int loads = 4000;
#endif

float rateOf(int i) { return 2.0f + static_cast<float>(i) / 256.0f; }
float feedbackOf(int i) { return -static_cast<float>(i) / 64.0f; }

TEST(ClapConcurrency, LoadsSavesAndReadsDuringProcessingArriveWhole) {
    Mono m;
    m.start(48000.0, 32);
    const clap::clap_plugin_t* p = m.instance->plugin();
    std::vector<std::unique_ptr<clap_host::EventList>> automation;
    for (int j = 0; j < 16; ++j) {
        auto e = std::make_unique<clap_host::EventList>();
        e->param(0, 1, j / 16.0).param(17, 1, (j + 1) / 17.0);
        automation.push_back(std::move(e));
    }
    clap_host::Buffers buffers({1}, {1}, 32);
    for (int i = 0; i < 32; ++i) buffers.in(0, 0)[i] = i % 7 == 0 ? 0.5f : -0.25f;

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
        const float v[parameterCount] = {rateOf(i), static_cast<float>(i % 101), feedbackOf(i)};
        std::vector<std::uint8_t> bytes(stateSize);
        stateEncode(v, bytes.data());
        ASSERT_TRUE(m.instance->load(bytes));
        // Nothing else moves Rate or Feedback: whatever the audio thread has
        // taken by now, a save and the values show this load's pair.
        float got[parameterCount];
        const std::vector<std::uint8_t> saved = m.instance->save();
        ASSERT_TRUE(stateDecode(saved.data(), saved.size(), got));
        wrong += bits(got[0]) != bits(rateOf(i)) || bits(got[2]) != bits(feedbackOf(i));
        // (As floats: -0 comes back from its normalized value as +0.)
        wrong += plainOf(0, m.instance->value(0)) != rateOf(i);
        wrong += plainOf(2, m.instance->value(2)) != feedbackOf(i);
    }
    while (blocks < 100) std::this_thread::yield();
    done = true;
    audio.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m.host.wrongThread.load(), 0);
    EXPECT_EQ(m.host.rescans.load(), loads);
    // The audio thread took the last load: its own values say so.
    p->process(p, &buffers.block(32));
    EXPECT_EQ(bits(plainOf(0, m.instance->value(0))), bits(rateOf(loads - 1)));
}

}  // namespace
