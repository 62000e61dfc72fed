// A second thread loads and saves states while the audio thread processes
// block after block with automation. Run under ThreadSanitizer as well: the
// only shared memory is behind syncLock, but for the tail's word, which the
// state thread reads after each load.
//
// State i carries Rate 2 + i/256 and Feedback -i/64, so a Rate names its
// state and the Feedback beside it shows whether the pair arrived whole; the
// audio thread automates only Amount.
#include <atomic>
#include <thread>

#include "host/memory_stream.h"
#include "processor_fixture.h"
#include "tests/state_bytes.h"

using namespace testing_processor;

namespace {

constexpr int loads = 4000;

float rateOf(int i) { return 2.0f + static_cast<float>(i) / 256.0f; }
float feedbackOf(int i) { return -static_cast<float>(i) / 64.0f; }

// The state a Rate names: -1 for the default, -2 for a Rate no state has.
int stateOfRate(float rate) {
    if (rate == 1.0f) return -1;
    float x = (rate - 2.0f) * 256.0f;
    int i = static_cast<int>(x);
    return static_cast<float>(i) == x && i >= 0 && i < loads ? i : -2;
}

// The state a (Rate, Feedback) pair belongs to, -2 for a pair no state has;
// feedback as the given function makes it from a plain value.
int stateOfPair(float rate, float feedback, float (*as)(float)) {
    int i = stateOfRate(rate);
    if (i == -2) return -2;
    float want = as(i == -1 ? 0.0f : feedbackOf(i));
    return bits(feedback) == bits(want) ? i : -2;
}

float plain(float v) { return v; }

TEST(StateConcurrency, LoadsAndSavesDuringProcessingArriveWholeAndInOrder) {
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 32);
    for (int i = 0; i < 32; ++i) buf.in(0, 0)[i] = i % 7 == 0 ? 0.5f : -0.25f;
    std::vector<std::unique_ptr<host::ParameterChanges>> automation;
    for (int j = 0; j < 16; ++j) {
        auto c = std::make_unique<host::ParameterChanges>();
        c->add(parameterIdAmount).add(0, j / 16.0).add(17, (j + 1) / 17.0);
        automation.push_back(std::move(c));
    }

    std::atomic<bool> statesDone{false};
    std::atomic<int> savesWrong{0};
    std::atomic<int> tailsShort{0};
    std::thread states([&] {
        for (int i = 0; i < loads; ++i) {
            host::MemoryStream in(stateBytes(rateOf(i), static_cast<float>(i % 101), feedbackOf(i)));
            if (pr.setState(in.stream()) != kResultOk) ++savesWrong;
            if (pr.a()->getTailSamples(pr.audio()) < engine_tail_samples(feedbackGain(feedbackOf(i)), 48000.0)) {
                ++tailsShort;
            }
            // Nothing else moves Rate or Feedback: a save right after a load
            // holds that load's pair, whether or not a block applied it.
            host::MemoryStream out;
            if (pr.getState(out.stream()) != kResultOk || out.data.size() != 12 ||
                stateOfPair(stateValue(out.data, 0), stateValue(out.data, 2), plain) != i) {
                ++savesWrong;
            }
        }
        statesDone = true;
    });

    int blocks = 0, last = -1, wrongPairs = 0, backwards = 0;
    while (!statesDone || blocks < 5000) {
        pr.process(buf.block(32, automation[blocks % 16]->changes()));
        ++blocks;
        // The engine's pair after any block is one whole state, never older
        // than the one before.
        int now = stateOfPair(pr.engineRate(), pr.engineFeedbackGain(), feedbackGain);
        if (now == -2) ++wrongPairs;
        if (now < last) ++backwards;
        if (now > last) last = now;
    }
    states.join();
    EXPECT_EQ(savesWrong.load(), 0);
    EXPECT_EQ(tailsShort.load(), 0);
    EXPECT_EQ(wrongPairs, 0);
    EXPECT_EQ(backwards, 0);

    // With the other thread gone, the next block gets the lock and applies
    // the last load.
    pr.process(buf.block(32, nullptr));
    EXPECT_EQ(bits(pr.engineRate()), bits(rateOf(loads - 1)));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(feedbackOf(loads - 1))));
    EXPECT_EQ(bits(pr.p->parameters[0]), bits(rateOf(loads - 1)));
}

}  // namespace
