// getTailSamples against what the processor really does: a click rung
// through the feedback stays 120 dB down after the reported tail, and the
// answer follows the Feedback the engine holds (smoothed gain included), a
// loaded state before its first block, and the rate of setupProcessing.
#include <cmath>
#include <vector>

#include "host/memory_stream.h"
#include "processor_fixture.h"
#include "tests/state_bytes.h"

using namespace testing_processor;

namespace {

void load(Processor& pr, float rate, float amount, float feedback) {
    host::MemoryStream m(stateBytes(rate, amount, feedback));
    ASSERT_EQ(pr.setState(m.stream()), kResultOk);
}

uint32 tail(Processor& pr) { return pr.a()->getTailSamples(pr.audio()); }

// A block of n samples, the click at its first sample when asked.
void run(Processor& pr, host::ProcessBuffers& buf, int32 n, bool click, host::ParameterChanges* ch = nullptr) {
    std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.0f);
    if (click) buf.in(0, 0)[0] = 1.0f;
    ASSERT_EQ(pr.process(buf.block(n, ch == nullptr ? nullptr : ch->changes())), kResultOk);
}

TEST(ProcessorTail, AClickHasFallen120dBAfterTheTailAndNotLongBefore) {
    struct Case {
        double rate;
        float feedback;
    };
    const Case cases[] = {{44100.0, 99.9f}, {44100.0, -99.9f}, {44100.0, 60.0f}, {44100.0, 0.0f},
                          {48000.0, 99.9f}, {48000.0, -99.9f}, {48000.0, 60.0f}, {48000.0, 0.0f}};
    constexpr int32 block = 4096;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " Hz, Feedback " << k.feedback);
        Processor pr;
        pr.start(k.rate);
        // The widest, fastest sweep; the settings hold from the first sample
        // (a flush lands them, a new activation puts the gains on them).
        load(pr, 20.0f, 100.0f, k.feedback);
        host::ProcessBuffers buf({1}, {1}, block);
        run(pr, buf, 0, false);
        ASSERT_EQ(pr.setActive(0), kResultOk);
        ASSERT_EQ(pr.setActive(1), kResultOk);

        run(pr, buf, block, true);
        const uint32 reported = tail(pr);
        // The input stops after sample 0; the last sample at or above -120 dB
        // relative to the click must lie within the tail after it.
        long lastLoud = -1;
        for (long start = 0; start <= static_cast<long>(reported) + block; start += block) {
            if (start > 0) run(pr, buf, block, false);
            for (int32 i = 0; i < block; ++i) {
                if (std::fabs(buf.out(0, 0)[i]) >= 1e-6f) lastLoud = start + i;
            }
        }
        EXPECT_LE(lastLoud, static_cast<long>(reported));
        if (k.feedback == 0.0f) {
            EXPECT_LE(reported, static_cast<uint32>(0.005 * k.rate)) << "a few milliseconds";
        } else {
            EXPECT_LE(reported, 2 * lastLoud) << "last sample above -120 dB at " << lastLoud;
        }
        if (std::fabs(k.feedback) == 99.9f) {
            EXPECT_GT(reported / k.rate, 14.0);
        }
    }
}

TEST(ProcessorTail, FollowsTheGainTheEngineHoldsTheLoadedStateAndTheRate) {
    Processor pr;
    pr.start(48000.0);
    host::ProcessBuffers buf({1}, {1}, 4800);
    const uint32 none = tail(pr);
    EXPECT_GT(none, 0u);

    // A loaded state counts at once: its gain reaches the engine at the next block.
    load(pr, 1.0f, 50.0f, -99.9f);
    const uint32 full = tail(pr);
    EXPECT_GT(full, 14u * 48000u);
    run(pr, buf, 4800, false);
    EXPECT_EQ(tail(pr), full);
    ASSERT_EQ(pr.setActive(0), kResultOk);
    ASSERT_EQ(pr.setActive(1), kResultOk);
    EXPECT_EQ(tail(pr), full);

    // Lowered to 0, the smoothed gain still rings at first, then less and
    // less (a time constant of 50 ms), until it has reached 0.
    host::ParameterChanges ch;
    ch.add(parameterIdFeedback).add(0, parameterMapToNormalized(parameterInData[2], 0.0));
    run(pr, buf, 0, false, &ch);
    EXPECT_EQ(tail(pr), full);
    run(pr, buf, 4800, false);
    const uint32 falling = tail(pr);
    EXPECT_LT(falling, full / 100);
    EXPECT_GT(falling, 3 * none);
    for (int i = 0; i < 60; ++i) run(pr, buf, 4800, false);
    EXPECT_EQ(tail(pr), none);

    // The rate of the last setupProcessing, before the activation that uses it.
    ASSERT_EQ(pr.setActive(0), kResultOk);
    ASSERT_EQ(pr.setup(96000.0), kResultOk);
    EXPECT_GT(tail(pr), 19 * none / 10);
    EXPECT_LE(tail(pr), 2 * none);

    // A gain of 1 would never die away; the answer stays finite all the same.
    feedbackBoundStore(&pr.p->feedbackBound, 1.0f);
    EXPECT_EQ(tail(pr), kInfiniteTail - 1);
}

}  // namespace
