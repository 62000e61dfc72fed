// Buses, arrangements, sample sizes, the sample rate and the
// initialize/terminate cycle, through the processor's faces.
#include <cstring>

#include "processor_fixture.h"

using namespace testing_processor;

namespace {

// No initialize is needed for this answer, so the fixture's destructor skips terminate here and
// only releases. The table adds a direction and a media type outside the known values (2 and 7).
// They must count 0 buses, like the event type, rather than be refused or mistaken for one of the
// audio buses.
TEST(ProcessorSetup, BusCounts) {
    Processor pr;
    struct Case {
        MediaType type;
        BusDirection dir;
        int32 count;
    };
    const Case cases[] = {{kAudio, kInput, 1},  {kAudio, kOutput, 1}, {kEvent, kInput, 0},
                          {kEvent, kOutput, 0}, {kAudio, 2, 0},       {7, kInput, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " dir " << k.dir);
        EXPECT_EQ(pr.c()->getBusCount(pr.component(), k.type, k.dir), k.count);
    }
}

TEST(ProcessorSetup, BusInfoCopiesTheWholeRecordOrRefusesWithoutWriting) {
    Processor pr;
    for (BusDirection dir : {kInput, kOutput}) {
        BusInfo info;
        // The 0xAB fill makes untouched bytes visible. If the call left out a field or the unused
        // tail of the name, the comparison of the whole struct below would find 0xAB there.
        std::memset(&info, 0xAB, sizeof info);
        ASSERT_EQ(pr.c()->getBusInfo(pr.component(), kAudio, dir, 0, &info), kResultOk);
        const BusInfo& want = dir == kInput ? busInfoAudioInput : busInfoAudioOutput;
        EXPECT_EQ(std::memcmp(&info, &want, sizeof info), 0);
        // The comparison above only shows that the record was copied. These checks pin what the
        // record itself says, since a wrong record copied faithfully would still pass it.
        EXPECT_EQ(info.direction, dir);
        EXPECT_EQ(info.channelCount, 1);
        EXPECT_EQ(std::u16string(info.name), dir == kInput ? u"Input" : u"Output");
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, static_cast<uint32>(kDefaultActive));
    }
    struct Case {
        MediaType type;
        BusDirection dir;
        int32 index;
    };
    // Each row spoils one coordinate of a valid request: an index above or below 0, a type without
    // buses, or a direction on either side of the two known ones.
    const Case refused[] = {
        {kAudio, kOutput, 1}, {kAudio, kOutput, -1}, {kEvent, kOutput, 0}, {kAudio, 2, 0}, {kAudio, -1, 0}};
    for (const Case& k : refused) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " dir " << k.dir << " index " << k.index);
        BusInfo info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_EQ(pr.c()->getBusInfo(pr.component(), k.type, k.dir, k.index, &info), kInvalidArgument);
        const auto* b = reinterpret_cast<const unsigned char*>(&info);
        // ASSERT leaves the test at the first changed byte, so a record written by mistake gives
        // one failure and not one for each of its bytes.
        for (std::size_t i = 0; i < sizeof info; ++i) ASSERT_EQ(b[i], 0xAB) << "byte " << i;
        // activateBus has to refuse the same combinations as getBusInfo, or a host could switch a
        // bus that it cannot query.
        EXPECT_EQ(pr.c()->activateBus(pr.component(), k.type, k.dir, k.index, 1), kInvalidArgument);
    }
    EXPECT_EQ(pr.c()->getBusInfo(pr.component(), kAudio, kInput, 0, nullptr), kInvalidArgument);
}

TEST(ProcessorSetup, ActivateBusStoresTheFlagOfItsDirectionOnly) {
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    EXPECT_EQ(pr.p->inputActive, 0);
    EXPECT_EQ(pr.p->outputActive, 0);
    // The output goes first and alone. If the two flags were swapped or shared, inputActive would
    // already be 1 at the next check.
    EXPECT_EQ(pr.c()->activateBus(pr.component(), kAudio, kOutput, 0, 1), kResultOk);
    EXPECT_EQ(pr.p->inputActive, 0);
    EXPECT_EQ(pr.p->outputActive, 1);
    EXPECT_EQ(pr.c()->activateBus(pr.component(), kAudio, kInput, 0, 1), kResultOk);
    EXPECT_EQ(pr.p->inputActive, 1);
    // The refused call asks for state 0 while both flags are 1, so a store made before the
    // arguments were checked would show as a flag dropping to 0.
    EXPECT_EQ(pr.c()->activateBus(pr.component(), kEvent, kOutput, 0, 0), kInvalidArgument);
    EXPECT_EQ(pr.p->inputActive, 1);
    EXPECT_EQ(pr.p->outputActive, 1);
}

// Two kinds of refusal are kept apart. A negative count is malformed and gives kInvalidArgument,
// while a well-formed layout that is not supported gives kResultFalse, which tells the host to try
// another.
TEST(ProcessorSetup, OnlyOneMonoInAndOneMonoOutIsAccepted) {
    Processor pr;
    struct Case {
        std::vector<SpeakerArrangement> ins, outs;
        int32 numIns, numOuts;
        tresult result;
    };
    // The rows with -1 still pass one valid mono entry on each side, so the count alone causes the
    // refusal. In the row with two inputs both entries are mono, so there the number of buses
    // decides and not the arrangement.
    const Case cases[] = {
        {{kMono}, {kMono}, 1, 1, kResultTrue},         {{kMono}, {kStereo}, 1, 1, kResultFalse},
        {{kStereo}, {kMono}, 1, 1, kResultFalse},      {{}, {}, 0, 0, kResultFalse},
        {{kMono, kMono}, {kMono}, 2, 1, kResultFalse}, {{kMono}, {kMono}, -1, 1, kInvalidArgument},
        {{kMono}, {kMono}, 1, -1, kInvalidArgument},   {{kEmpty}, {kMono}, 1, 1, kResultFalse},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.numIns << " in, " << k.numOuts << " out");
        // The case is const but the call takes pointers to mutable arrangements, so it works on
        // copies. An empty list is passed as an explicit null pointer.
        auto ins = k.ins, outs = k.outs;
        EXPECT_EQ(pr.a()->setBusArrangements(pr.audio(), ins.empty() ? nullptr : ins.data(), k.numIns,
                                             outs.empty() ? nullptr : outs.data(), k.numOuts),
                  k.result);
    }
    // The counts are the accepted 1 and 1 but there are no arrays behind them, so the pointers
    // must be checked before an entry is read. The answer is kResultFalse, not kInvalidArgument.
    EXPECT_EQ(pr.a()->setBusArrangements(pr.audio(), nullptr, 1, nullptr, 1), kResultFalse);
}

TEST(ProcessorSetup, BusArrangementIsMonoForTheTwoBusesOnly) {
    Processor pr;
    for (BusDirection dir : {kInput, kOutput}) {
        SpeakerArrangement arr = 0;
        EXPECT_EQ(pr.a()->getBusArrangement(pr.audio(), dir, 0, &arr), kResultOk);
        // The literal is compared instead of kMono, so a changed constant in the headers would
        // fail here even if the processor used it consistently.
        EXPECT_EQ(arr, 0x80000u);
    }
    struct Case {
        BusDirection dir;
        int32 index;
    };
    for (const Case& k : {Case{kOutput, 1}, Case{kInput, -1}, Case{2, 0}}) {
        // The 12345 stands for the caller's old value, which a refused call must leave alone.
        SpeakerArrangement arr = 12345;
        EXPECT_EQ(pr.a()->getBusArrangement(pr.audio(), k.dir, k.index, &arr), kInvalidArgument);
        EXPECT_EQ(arr, 12345u);
    }
    EXPECT_EQ(pr.a()->getBusArrangement(pr.audio(), kOutput, 0, nullptr), kInvalidArgument);
}

// These answers are asked for before initialize, so they may not depend on a host context, a
// sample rate or engine memory.
TEST(ProcessorSetup, FixedAnswers) {
    Processor pr;
    EXPECT_EQ(pr.a()->canProcessSampleSize(pr.audio(), kSample32), kResultTrue);
    EXPECT_EQ(pr.a()->canProcessSampleSize(pr.audio(), kSample64), kNotImplemented);
    EXPECT_EQ(pr.a()->canProcessSampleSize(pr.audio(), 2), kNotImplemented);
    EXPECT_EQ(pr.a()->getLatencySamples(pr.audio()), 0u);
    EXPECT_EQ(pr.a()->setProcessing(pr.audio(), 1), kNotImplemented);
    EXPECT_EQ(pr.c()->setIoMode(pr.component(), kAdvanced), kNotImplemented);
    RoutingInfo in{}, out{};
    EXPECT_EQ(pr.c()->getRoutingInfo(pr.component(), &in, &out), kNotImplemented);
    // A face is the address of its vtable pointer inside the object, as in the fixture's
    // component() and audio(). Passing the address of another face as self would hand the method
    // the wrong place in the object.
    void* req = &pr.p->vtblIProcessContextRequirements;
    EXPECT_EQ(pr.p->vtblIProcessContextRequirements->getProcessContextRequirements(req), 0u);

    // A class ID is 16 raw bytes with no terminator, so it is compared with memcmp and never as a
    // string.
    char cid[16];
    EXPECT_EQ(pr.c()->getControllerClassId(pr.component(), cid), kResultOk);
    EXPECT_EQ(std::memcmp(cid, dataControllerCID.bytes, 16), 0);
    EXPECT_EQ(pr.c()->getControllerClassId(pr.component(), nullptr), kResultFalse);
}

TEST(ProcessorSetup, SampleRateIsNarrowedAndPreparesTheEngineAtActivation) {
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    ASSERT_EQ(pr.setup(48000.0), kResultOk);
    EXPECT_EQ(bits(pr.p->sampleRate), bits(48000.0f));
    // Floats near 44100 are 1/256 apart, so the extra 0.0000001 is lost in narrowing and the
    // stored bits are exactly those of 44100.0f. This second setup also replaces the 48000 of the
    // first.
    ASSERT_EQ(pr.setup(44100.0000001), kResultOk);
    EXPECT_EQ(bits(pr.p->sampleRate), bits(44100.0f));
    ASSERT_EQ(pr.setActive(1), kResultOk);
    EXPECT_EQ(bits(pr.p->engine.flanger.comb.sample_rate), bits(44100.0f));
    // The length counts floats, so 360 bytes are 90 samples, about 2.04 ms at 44100 Hz.
    EXPECT_EQ(pr.p->engine.flanger.comb.length * sizeof(float), 360u);
}

// A rate the engine cannot size its memory for is refused, the last one kept.
TEST(ProcessorSetup, UnusableSampleRatesAreRefused) {
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    ASSERT_EQ(pr.setup(48000.0), kResultOk);
    // The last two are finite and nonzero as doubles but not usable as floats: 1e300 is beyond the
    // float range and 1e-300 narrows to 0. A check on the double's sign and finiteness alone would
    // let both through. NaN makes ordered comparisons false, so a plain "rate <= 0" would miss it.
    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300, 1e-300}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(pr.setup(rate), kInvalidArgument);
        EXPECT_EQ(bits(pr.p->sampleRate), bits(48000.0f));
    }
    EXPECT_EQ(pr.a()->setupProcessing(pr.audio(), nullptr), kInvalidArgument);
}

// Describes the object right after initialize, before a save, a load or an activation: those
// change synced, stateLoaded or mem. Floats are compared by their bits, so -0.0 does not pass for
// 0.0.
void expectDefaults(const Processor& pr) {
    const float want[3] = {1.0f, 50.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bits(pr.p->parameters[k]), bits(want[k])) << k;
        EXPECT_EQ(bits(pr.p->parametersSync[k]), bits(want[k])) << k;
    }
    EXPECT_EQ(bits(pr.engineRate()), bits(1.0f));
    // The default 50 percent times 1.0000001e-5 is about 0.0005 seconds, and the literal pins that
    // float to its last bit.
    EXPECT_EQ(bits(pr.engineAmountSeconds()), 0x3A03126Fu);
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(0.0f));
    EXPECT_EQ(pr.p->syncLock, 0);
    EXPECT_EQ(pr.p->synced, 1);
    EXPECT_EQ(pr.p->stateLoaded, 0);
    EXPECT_EQ(pr.p->busesActive, 0);
    EXPECT_EQ(pr.p->mem, nullptr);
}

TEST(ProcessorSetup, InitializeTerminateCycles) {
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    expectDefaults(pr);
    // The first call stored a non-null context, and that is what makes this one refuse.
    EXPECT_EQ(pr.initialize(), kResultFalse);

    // A second initialize changes nothing; terminate then initialize restores
    // the defaults and frees the memory once, whatever follows.
    pr.p->parameters[2] = 42.0f;
    EXPECT_EQ(pr.initialize(), kResultFalse);
    EXPECT_EQ(pr.p->parameters[2], 42.0f);
    ASSERT_EQ(pr.setup(48000.0), kResultOk);
    ASSERT_EQ(pr.setActive(1), kResultOk);
    ASSERT_NE(pr.p->mem, nullptr);
    // The processor is still active here, so terminate has to free the engine memory itself
    // without a setActive(0) before it.
    EXPECT_EQ(pr.c()->terminate(pr.component()), kResultOk);
    EXPECT_EQ(pr.p->context, nullptr);
    EXPECT_EQ(pr.p->mem, nullptr);
    // This call and the setActive(0) after it find mem already null, so neither may free it again.
    EXPECT_EQ(pr.c()->terminate(pr.component()), kResultOk);
    EXPECT_EQ(pr.setActive(0), kResultOk);
    ASSERT_EQ(pr.initialize(), kResultOk);
    // parameters[2] was 42 before terminate, so this passes only if initialize writes the defaults
    // again and does not rely on old contents.
    expectDefaults(pr);
}

// Out of the host's order, but nothing to free yet: no stray pointer is freed.
TEST(ProcessorSetup, TerminateAndDeactivateBeforeInitializeAreHarmless) {
    Processor pr;
    EXPECT_EQ(pr.setActive(0), kResultOk);
    EXPECT_EQ(pr.c()->terminate(pr.component()), kResultOk);
    EXPECT_EQ(pr.p->mem, nullptr);
    EXPECT_EQ(pr.initialize(), kResultOk);
}

TEST(ProcessorSetup, NullContextInitializesButLeavesTheObjectOpenToAnother) {
    Processor pr;
    EXPECT_EQ(pr.c()->initialize(pr.component(), nullptr), kResultOk);
    // With no context stored the object does not count as initialized, which is why the initialize
    // further down returns kResultOk and not kResultFalse.
    EXPECT_EQ(pr.p->context, nullptr);
    expectDefaults(pr);
    // Active with memory, then initialized again: the memory is given back
    // (the asan preset's leak check sees it otherwise).
    ASSERT_EQ(pr.setup(48000.0), kResultOk);
    ASSERT_EQ(pr.setActive(1), kResultOk);
    ASSERT_NE(pr.p->mem, nullptr);
    EXPECT_EQ(pr.initialize(), kResultOk);
    EXPECT_EQ(pr.p->context, hostContext());
    EXPECT_EQ(pr.p->mem, nullptr);
}

}  // namespace
