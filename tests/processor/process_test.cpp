// The audio thread's block: when parameter changes land, when the engine
// runs and when silence is written instead, and what happens to the host's
// pointers and the floating-point setting.
#include <cmath>
#include <limits>
#include "fp_control.h"
#include "processor_fixture.h"

using namespace testing_processor;

namespace {

// Marks memory that should stay untouched. It is a whole number that float holds exactly, so
// comparing with == is reliable.
constexpr float sentinel = -12345.0f;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Takes the normalized value through the parameter table's own mapping and adjustment in double
// precision and narrows last, so that the result can be compared bit for bit with what the
// processor stores.
float rateOf(double normalized) {
    return static_cast<float>(
        parameterAdjustPlain(parameterInData[0], parameterMapToPlain(parameterInData[0], normalized)));
}

// The Rate the engine used during the last block, and the one it holds now.
float rateUsed(const Processor& pr) { return pr.p->engine.flanger.lfo.frequency_applied; }

// Each test starts with its own running processor, a mono buffer of 256 samples and an empty list
// of changes. Rate, Amount and Feedback stand at their defaults of 1, 50 and 0.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { pr.start(); }
    void fillInput(float v) { std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), v); }
    Processor pr;
    host::ProcessBuffers buf{{1}, {1}, 256};
    host::ParameterChanges ch;
};

// The normalized values 0, 0.5 and 1 stand for Rates of 0.01, a middle value and 20. The block
// must run at 0.01 and leave 20 behind in the engine and in both stored copies; the point at 64
// must leave no trace.
TEST_F(ProcessTest, FirstPointAtZeroBeforeTheBlockLastPointAfterItNoneBetween) {
    ch.add(parameterIdRate).add(0, 0.0).add(64, 0.5).add(128, 1.0);
    ASSERT_EQ(pr.process(buf.block(256, ch.changes())), kResultOk);
    EXPECT_EQ(bits(rateUsed(pr)), bits(0.01f));
    EXPECT_EQ(bits(pr.engineRate()), bits(20.0f));
    EXPECT_EQ(bits(pr.p->parameters[0]), bits(20.0f));
    EXPECT_EQ(bits(pr.p->parametersSync[0]), bits(20.0f));
}

// With no point at offset 0 the block runs at the default Rate of 1, and the new value is in the
// engine only once the block is over.
TEST_F(ProcessTest, APointAfterZeroWaitsForTheBlockEnd) {
    ch.add(parameterIdRate).add(10, 0.5);
    pr.process(buf.block(256, ch.changes()));
    EXPECT_EQ(bits(rateUsed(pr)), bits(1.0f));
    EXPECT_EQ(bits(pr.engineRate()), bits(rateOf(0.5)));
}

// The queues are read once, at block start, for both ends.
TEST_F(ProcessTest, ASinglePointAtZeroIsReadOnceAndAppliedBeforeTheBlock) {
    // The one point is both first and last in its queue. The fixture's queue counts its reads, so
    // fetching the point again for the block's end would give 2.
    host::ParamQueue& q = ch.add(parameterIdRate).add(0, 1.0);
    pr.process(buf.block(256, ch.changes()));
    EXPECT_EQ(bits(rateUsed(pr)), bits(20.0f));
    EXPECT_EQ(bits(pr.engineRate()), bits(20.0f));
    EXPECT_EQ(q.pointReads, 1);
}

// Several queues for one parameter end the block as if applied in order:
// the last usable end value holds; a NaN after it changes nothing.
TEST_F(ProcessTest, QueuesForOneParameterEndOnTheLastUsableValue) {
    struct Case {
        const char* name;
        double secondEnd;
        float end;
    };
    // The first queue starts the block at 0.01 and ends it at rateOf(0.5); the second, with its
    // only point at offset 3, can change the end alone. The middle case returns to 0.01, so an end
    // value must not be dropped for matching what the block started with.
    const Case cases[] = {
        {"a later value", 1.0, 20.0f}, {"back to the start's value", 0.0, 0.01f}, {"NaN", nan, rateOf(0.5)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Processor fresh;
        fresh.start();
        // The list belongs to the fixture and is shared by the cases, so the previous case's
        // queues have to go first.
        ch.clear();
        ch.add(parameterIdRate).add(0, 0.0).add(5, 0.5);
        ch.add(parameterIdRate).add(3, k.secondEnd);
        fresh.process(buf.block(64, ch.changes()));
        EXPECT_EQ(bits(rateUsed(fresh)), bits(0.01f));
        EXPECT_EQ(bits(fresh.engineRate()), bits(k.end));
        EXPECT_EQ(bits(fresh.p->parameters[0]), bits(k.end));
    }
}

TEST_F(ProcessTest, ZeroSampleFlushAppliesBothEndsAndTouchesNoBuffer) {
    buf.fillOutputs(sentinel);
    fillInput(sentinel);
    ch.add(parameterIdRate).add(0, 0.0).add(5, 1.0);
    const float phase = pr.p->engine.flanger.lfo.phase;
    pr.process(buf.block(0, ch.changes()));
    EXPECT_EQ(bits(rateUsed(pr)), bits(0.01f)) << "engine_process ran with n = 0 between the two";
    EXPECT_EQ(bits(pr.engineRate()), bits(20.0f));
    EXPECT_EQ(pr.p->engine.flanger.lfo.phase, phase);
    for (float v : buf.outBuffer(0, 0)) ASSERT_EQ(v, sentinel);
    for (float v : buf.inBuffer(0, 0)) ASSERT_EQ(v, sentinel);
}

// Feedback goes to its top at offset 0 and to its bottom at offset 3, so the final -99.9 proves
// that the end value landed although there was no bus array to look at.
TEST_F(ProcessTest, AFlushWithoutAnyBusesStillLandsItsChanges) {
    buf.data.inputs = nullptr;
    buf.data.outputs = nullptr;
    ch.add(parameterIdFeedback).add(0, 1.0).add(3, 0.0);
    pr.process(buf.block(0, ch.changes()));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(-99.9f)));
}

// The change at offset 0 is still applied, but a count of -5 must not reach a loop or a copy as a
// length: the phase stands still and the output keeps its sentinels.
TEST_F(ProcessTest, NegativeSampleCountIsAnEmptyBlock) {
    buf.fillOutputs(sentinel);
    fillInput(0.5f);
    ch.add(parameterIdRate).add(0, 0.0);
    const float phase = pr.p->engine.flanger.lfo.phase;
    pr.process(buf.block(-5, ch.changes()));
    EXPECT_EQ(bits(rateUsed(pr)), bits(0.01f));
    EXPECT_EQ(pr.p->engine.flanger.lfo.phase, phase);
    for (float v : buf.outBuffer(0, 0)) ASSERT_EQ(v, sentinel);
}

TEST_F(ProcessTest, AValueEqualToTheStoredOneMakesNoEngineCall) {
    // A value the engine never takes on its own shows whether it was written.
    pr.p->engine.flanger.amount = sentinel;
    // Normalized 0.5 is 50, which Amount already holds by default, so the sentinel must survive.
    ch.add(parameterIdAmount).add(0, 0.5);
    pr.process(buf.block(0, ch.changes()));
    EXPECT_EQ(pr.engineAmountSeconds(), sentinel);
    ch.clear();
    // Normalized 0.25 is 25, which differs from the stored 50, so this time the engine is called
    // and the sentinel is overwritten.
    ch.add(parameterIdAmount).add(0, 0.25);
    pr.process(buf.block(0, ch.changes()));
    EXPECT_EQ(bits(pr.engineAmountSeconds()), bits(amountSeconds(25.0f)));
}

// NaN is skipped (it would poison the delay memory and every later saved
// state); infinities are limited; an unknown ID acts on Rate.
TEST_F(ProcessTest, OddValuesAndIds) {
    struct Case {
        const char* name;
        ParamID id;
        double value;
        int slot;
        float stored;
    };
    // The slot is the index into the stored parameters, and the last number is what must be there
    // afterwards: the default for NaN, the nearer end of the range for values beyond it. The
    // unknown ID lands in slot 0 with Rate's maximum of 20.
    const Case cases[] = {
        {"NaN Rate", parameterIdRate, nan, 0, 1.0f},
        {"NaN Amount", parameterIdAmount, -nan, 1, 50.0f},
        {"NaN Feedback", parameterIdFeedback, nan, 2, 0.0f},
        {"+inf Rate", parameterIdRate, inf, 0, 20.0f},
        {"-inf Rate", parameterIdRate, -inf, 0, 0.01f},
        {"+inf Amount", parameterIdAmount, inf, 1, 100.0f},
        {"-inf Feedback", parameterIdFeedback, -inf, 2, -99.9f},
        {"1.5 Amount", parameterIdAmount, 1.5, 1, 100.0f},
        {"unknown ID", 12345, 1.0, 0, 20.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Processor fresh;
        fresh.start();
        // Offset 0 takes the path before the block and offset 7 the one after it. The second round
        // runs on the same processor, so it starts from what the first one left.
        for (bool atEnd : {false, true}) {
            ch.clear();
            ch.add(k.id).add(atEnd ? 7 : 0, k.value);
            fresh.process(buf.block(64, ch.changes()));
            EXPECT_EQ(bits(fresh.p->parameters[k.slot]), bits(k.stored));
            EXPECT_EQ(bits(fresh.p->parametersSync[k.slot]), bits(k.stored));
        }
        // The engine must agree with the stored values in all three parameters, not just the one
        // that was sent; a NaN skipped in one place but passed on in the other would show here.
        EXPECT_EQ(bits(fresh.engineRate()), bits(fresh.p->parameters[0]));
        EXPECT_EQ(bits(fresh.engineAmountSeconds()), bits(amountSeconds(fresh.p->parameters[1])));
        EXPECT_EQ(bits(fresh.engineFeedbackGain()), bits(feedbackGain(fresh.p->parameters[2])));
        for (float v : buf.outBuffer(0, 0)) ASSERT_FALSE(std::isnan(v));
    }
}

// Rate and Amount must keep their defaults of 1 and 50. Feedback shows that a queue can be half
// usable: its first point takes it to 99.9, and the refused last point leaves it there.
TEST_F(ProcessTest, UnusableQueuesAndPointsAreSkippedAndTheRestApplied) {
    ch.addNull();
    ch.add(parameterIdRate);                                     // no points
    ch.add(parameterIdAmount).add(0, 1.0, true);                 // refused first point
    // An offset of -1 is neither 0 nor at least 1, so the point counts at neither end of the
    // block.
    ch.add(parameterIdAmount).add(-1, 1.0);                      // a negative offset is not 0
    ch.add(parameterIdFeedback).add(0, 1.0).add(9, 0.25, true);  // refused last point
    pr.process(buf.block(64, ch.changes()));
    EXPECT_EQ(bits(pr.p->parameters[0]), bits(1.0f));
    EXPECT_EQ(bits(pr.p->parameters[1]), bits(50.0f));
    EXPECT_EQ(bits(pr.p->parameters[2]), bits(99.9f));

    // A count the host gets wrong: negative, or more than it holds.
    for (int32 count : {-1, 0, 40}) {
        SCOPED_TRACE(count);
        ch.clear();
        ch.add(parameterIdFeedback).add(0, 0.0);
        // The list holds one real queue whatever it reports. With -1 or 0 that queue is never
        // reached and Feedback stays at 99.9; with 40 it is applied, giving -99.9, and the entries
        // that do not exist must be passed over.
        ch.reportedCount = count;
        // Put back by hand so that each round starts from 99.9, whatever the one before it did.
        pr.p->parameters[2] = 99.9f;
        pr.process(buf.block(64, ch.changes()));
        EXPECT_EQ(bits(pr.p->parameters[2]), bits(count > 0 ? -99.9f : 99.9f));
    }
    // A block without any list of changes must simply run.
    pr.process(buf.block(64, nullptr));
}

// With a bus off at activation the engine stands still and outputs are
// zeros, while parameter changes still reach it.
TEST(ProcessBuses, ABusOffAtActivationGivesZerosAndStopsTheEngine) {
    struct Case {
        const char* name;
        bool callActivate;
        TBool in, out;
    };
    const Case cases[] = {
        {"input off", true, 0, 1}, {"output off", true, 1, 0}, {"activateBus never called", false, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Processor pr;
        ASSERT_EQ(pr.initialize(), kResultOk);
        ASSERT_EQ(pr.setup(48000.0), kResultOk);
        // The last case leaves out the calls altogether, which shows that buses count as off until
        // the host turns them on.
        if (k.callActivate) pr.activateBuses(k.in, k.out);
        ASSERT_EQ(pr.setActive(1), kResultOk);
        EXPECT_EQ(pr.p->busesActive, 0);
        // More buses than the engine uses: the silence has to cover the three output channels of
        // both buses, not just the one the engine would write.
        host::ProcessBuffers buf({1, 1}, {1, 2}, 64);
        host::ParameterChanges ch;
        ch.add(parameterIdFeedback).add(0, 1.0);
        for (int block = 0; block < 3; ++block) {
            std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.5f);
            // Refilled for each block, otherwise zeros left by the block before would hide one
            // that writes nothing.
            buf.fillOutputs(sentinel);
            pr.process(buf.block(64, ch.changes()));
            for (auto [b, c] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
                for (float v : buf.outBuffer(b, c)) ASSERT_EQ(bits(v), 0u) << b << "/" << c;
            }
        }
        // The phase is still at its starting value of 0 after three blocks, while Feedback has
        // reached the engine.
        EXPECT_EQ(pr.p->engine.flanger.lfo.phase, 0.0f);
        EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(99.9f)));
    }
}

TEST(ProcessBuses, DeactivatingABusWhileActiveWaitsForTheNextActivation) {
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 64);
    std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.5f);
    // The call is accepted at once, but the set of active buses is only taken over by setActive.
    EXPECT_EQ(pr.c()->activateBus(pr.component(), kAudio, kInput, 0, 0), kResultOk);
    pr.process(buf.block(64));
    // The first sample out is the input's 0.5 times 0.7071, about 0.354, which silence could not
    // give.
    EXPECT_EQ(bits(buf.out(0, 0)[0]), bits(0.5f * 0.7071f)) << "the engine still runs";
    // Activating again without deactivating first is enough to pick up the bus that was turned
    // off.
    ASSERT_EQ(pr.setActive(1), kResultOk);
    pr.process(buf.block(64));
    for (float v : buf.outBuffer(0, 0)) ASSERT_EQ(bits(v), 0u);
}

// Before activation, after deactivation: no delay memory, so silence and
// the engine never runs (a failed activation is in the allocation tests).
TEST(ProcessBuses, NotActiveWritesSilenceAndNeverRunsTheEngine) {
    struct Case {
        const char* name;
        // Returns void because ASSERT_EQ leaves the function it stands in with a plain return. A
        // plain function pointer will do, as the lambdas capture nothing.
        void (*arrange)(Processor&);
    };
    const Case cases[] = {
        {"never activated",
         [](Processor& pr) {
             ASSERT_EQ(pr.initialize(), kResultOk);
             ASSERT_EQ(pr.setup(48000.0), kResultOk);
             pr.activateBuses();
         }},
        {"deactivated",
         [](Processor& pr) {
             pr.start();
             ASSERT_EQ(pr.setActive(0), kResultOk);
         }},
        {"terminated while active",
         [](Processor& pr) {
             pr.start();
             // The processor is terminated without being deactivated first; process must still
             // answer with silence after that.
             ASSERT_EQ(pr.c()->terminate(pr.component()), kResultOk);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Processor pr;
        k.arrange(pr);
        // Read after arrange, so that only movement during the process call below counts.
        const float phase = pr.p->engine.flanger.lfo.phase;
        host::ProcessBuffers buf({1}, {1, 1}, 64);
        std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.5f);
        buf.fillOutputs(sentinel);
        EXPECT_EQ(pr.process(buf.block(64)), kResultOk);
        for (int b : {0, 1}) {
            for (float v : buf.outBuffer(b, 0)) ASSERT_EQ(bits(v), 0u);
        }
        EXPECT_EQ(pr.p->engine.flanger.lfo.phase, phase);
    }
}

// The engine takes the first channel across the buses in order; every other
// bus and channel is left alone.
TEST(ProcessBuses, ExtraBusesAndChannelsAreIgnored) {
    Processor ref, pr;
    ref.start();
    pr.start();
    host::ProcessBuffers one({1}, {1}, 128);
    // The first input bus has no channels, so the first channel overall is channel 0 of the second
    // bus. That one carries the same signal as the reference.
    host::ProcessBuffers many({0, 2, 1}, {3, 2}, 128);
    for (int i = 0; i < 128; ++i) {
        float x = i == 0 ? 1.0f : std::sin(0.1f * static_cast<float>(i));
        one.in(0, 0)[i] = x;
        many.in(1, 0)[i] = x;
        // Loud constants in the channels that must be ignored: reading or mixing in either of them
        // would break the bit-for-bit match with the reference.
        many.in(1, 1)[i] = 7.0f;
        many.in(2, 0)[i] = -7.0f;
    }
    many.fillOutputs(sentinel);
    ref.process(one.block(128));
    pr.process(many.block(128));
    for (int i = 0; i < 128; ++i) ASSERT_EQ(bits(many.out(0, 0)[i]), bits(one.out(0, 0)[i])) << i;
    // The four outputs that the engine does not use keep their sentinels: while it runs, they are
    // not even silenced.
    for (auto [b, c] : {std::pair{0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        for (float v : many.outBuffer(b, c)) ASSERT_EQ(v, sentinel) << b << "/" << c;
    }
}

// A block of samples without somewhere to read or write: the engine does
// not run, and every output buffer that exists gets silence.
TEST(ProcessBuses, MissingBuffersStopTheEngineAndSilenceWhatExists) {
    struct Case {
        const char* name;
        // Damages a buffer set after it has been filled. The sample storage itself stays readable
        // through outBuffer, so the test can still inspect channels the processor can no longer
        // reach.
        void (*spoil)(host::ProcessBuffers&);
    };
    const Case cases[] = {
        {"no input bus array", [](host::ProcessBuffers& b) { b.data.inputs = nullptr; }},
        {"no input buses", [](host::ProcessBuffers& b) { b.data.numInputs = 0; }},
        {"input bus without channels", [](host::ProcessBuffers& b) { b.inputs[0].numChannels = 0; }},
        {"no input channel table", [](host::ProcessBuffers& b) { b.inputs[0].channelBuffers32 = nullptr; }},
        {"null input channel", [](host::ProcessBuffers& b) { b.inputPointers[0][0] = nullptr; }},
        {"null output channel", [](host::ProcessBuffers& b) { b.outputPointers[0][0] = nullptr; }},
        {"no output channel table", [](host::ProcessBuffers& b) { b.outputs[0].channelBuffers32 = nullptr; }},
        {"no output bus array", [](host::ProcessBuffers& b) { b.data.outputs = nullptr; }},
        {"no buses at all",
         [](host::ProcessBuffers& b) {
             b.data.inputs = nullptr;
             b.data.outputs = nullptr;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Processor pr;
        pr.start();
        // Two output channels, so that with the first one's pointer gone there is still a second
        // that must receive silence.
        host::ProcessBuffers buf({1}, {2}, 64);
        std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.5f);
        buf.fillOutputs(sentinel);
        k.spoil(buf);
        host::ParameterChanges ch;
        ch.add(parameterIdFeedback).add(0, 1.0);
        EXPECT_EQ(pr.process(buf.block(64, ch.changes())), kResultOk);
        EXPECT_EQ(pr.p->engine.flanger.lfo.phase, 0.0f);
        // Feedback still arrives: losing the buffers stops the audio but not the parameter
        // changes.
        EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(99.9f)));
        const bool outputsReachable = buf.data.outputs != nullptr && buf.outputs[0].channelBuffers32 != nullptr;
        for (int c : {0, 1}) {
            // Works out what the processor could reach after the damage. With a null first
            // channel, channel 0 keeps its sentinel and channel 1 must be zero; without the bus
            // array or the channel table both keep theirs; with only the input damaged both must
            // be zero.
            const bool reachable = outputsReachable && buf.outputPointers[0][c] != nullptr;
            for (float v : buf.outBuffer(0, c)) ASSERT_EQ(v, reachable ? 0.0f : sentinel) << "channel " << c;
        }
    }
}

TEST(ProcessFloatingPoint, FlushBitsAreSetForTheCallAndRestoredAfter) {
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 64);
    const uint64_t saved = fp_control_read();
    for (uint64_t host : fp_control_host_settings) {
        SCOPED_TRACE(testing::Message() << std::hex << host);
        // Starts from the thread's own setting, clears the bits under test and the exception
        // flags, then adds the host's bits, so each round differs only in what the host is
        // pretending to have set.
        const uint64_t before = (saved & ~fp_control_cleared & ~fp_control_flags) | host;
        fp_control_write(before);
        // A denormal input reads as zero only with denormals flushed inside the call.
        buf.in(0, 0)[0] = 1e-39f;
        // The input of 1e-39 is below float's smallest normal value, about 1.18e-38. In the round
        // where the host sets no bits, only a flush switched on inside process can turn the output
        // into an exact zero.
        pr.process(buf.block(64));
        const uint64_t after = fp_control_read();
        // The thread's own setting returns before any check runs, so the test framework never
        // works with the host's rounding or flushing.
        fp_control_write(saved);
        // The exception flags are masked out because arithmetic in the block may raise them; all
        // other bits must come back as they were.
        EXPECT_EQ(after & ~fp_control_flags, before & ~fp_control_flags);
        EXPECT_EQ(bits(buf.out(0, 0)[0]), 0u);
    }
}

}  // namespace
