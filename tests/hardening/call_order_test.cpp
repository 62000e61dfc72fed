// The calls a host may make in any state, as conformance checkers and real
// hosts make them: deactivating what never was active, setProcessing in
// every state, parameter flushes without buses, state calls before any
// set-up, terminate twice, release without terminate. Each gives its
// result and leaves the object usable; the sanitizer builds catch a double
// free or a leak.
#include <cmath>
#include <functional>
#include <string>

#include "data/parameters.h"
#include "hardening/hardening_fixture.h"
#include "host/memory_stream.h"

using namespace vst3;
using hardening::Processor;

namespace {

// Reads the processor's state back through getState, which is how these tests see parameter
// values. The state has to arrive in one write call, and both checks are non-fatal, so the bytes
// are returned for comparison even when one of them fails.
std::vector<std::uint8_t> saved(Processor& p) {
    host::MemoryStream out;
    EXPECT_EQ(p.c->vtbl->getState(p.c, out.stream()), kResultOk);
    EXPECT_EQ(out.writes, 1);
    return out.data;
}

// One queue with one point, as a host's IParameterChanges hands it over.
struct OnePoint {
    // The table pointer must stay the first member: the code under test gets the address of this
    // struct as an interface pointer, reads the table there and passes the same address back as
    // the void* of the callbacks.
    struct Queue {
        const IParamValueQueueVtbl* vtbl;
        ParamID id;
        int32 offset;
        double value;
    };
    struct List {
        const IParameterChangesVtbl* vtbl;
        Queue* queue;
    };
    static tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        // The out pointer is cleared before the refusal, so a caller that ignores the result finds
        // null and not a stale pointer.
        return kNoInterface;
    }
    // Stands in for both addRef and release. Nothing is counted, because the object lives on the
    // test's stack and must simply outlive the process call that reads it.
    static uint32 ref(void*) { return 1; }
    static ParamID id(void* q) { return static_cast<Queue*>(q)->id; }
    static int32 points(void*) { return 1; }
    static tresult point(void* s, int32 index, int32* offset, ParamValue* value) {
        auto* q = static_cast<Queue*>(s);
        // Only point 0 exists, in line with the count of 1 from points. Another index is refused
        // with offset and value left unwritten.
        if (index != 0) return kInvalidArgument;
        *offset = q->offset;
        *value = q->value;
        return kResultOk;
    }
    // The changes are input for the processor, so adding a point is refused here and addData below
    // returns null for a new queue.
    static tresult add(void*, int32, ParamValue, int32*) { return kResultFalse; }
    static int32 count(void*) { return 1; }
    static IParamValueQueue* data(void* l, int32 index) {
        // The queue goes out as an interface pointer by a cast of its address, which works because
        // its table pointer comes first. An index other than 0 gives null.
        return index == 0 ? reinterpret_cast<IParamValueQueue*>(static_cast<List*>(l)->queue) : nullptr;
    }
    static IParamValueQueue* addData(void*, const ParamID*, int32*) { return nullptr; }
    // The entries are positional and must follow the order of the interface's functions; ref fills
    // two slots, one after the other.
    static constexpr IParamValueQueueVtbl queueTable = {query, ref, ref, id, points, point, add};
    static constexpr IParameterChangesVtbl listTable = {query, ref, ref, count, data, addData};

    Queue queue;
    // The list points at the queue inside the same object, so a copied OnePoint would still hand
    // out the queue of the one it was copied from. Pass it by reference or build it in place.
    List list{&listTable, &queue};
    OnePoint(ParamID p, double v) : queue{&queueTable, p, 0, v} {}
    IParameterChanges* changes() { return reinterpret_cast<IParameterChanges*>(&list); }
};

// The three shapes of a flush that checkers send: no bus arrays at all; bus
// arrays with their counts and channel counts zeroed; and either without
// parameter changes.
struct Flush {
    AudioBusBuffers in{}, out{};
    ProcessData data{};
    // ProcessData starts zeroed, so with arrays set the bus pointers are valid while the bus
    // counts and the channel counts behind them stay 0. Without arrays the pointers are null as
    // well. The pointers lead into this object, which must therefore not be copied or outlived by
    // its data.
    explicit Flush(bool arrays, IParameterChanges* changes) {
        data.numSamples = 0;
        if (arrays) {
            data.inputs = &in;
            data.outputs = &out;
        }
        data.inputParameterChanges = changes;
    }
};

// The states a host can leave a processor in, each reached from a fresh one.
struct State {
    const char* name;
    // Expects a fresh Processor. The ASSERT macros inside return from the lambda and not from the
    // test that called it, so after a failed step the test still runs on, with the failure
    // recorded.
    std::function<void(Processor&)> reach;
};
const State states[] = {
    {"initialized", [](Processor& p) { ASSERT_EQ(p.initialize(), kResultOk); }},
    {"set up",
     [](Processor& p) {
         ASSERT_EQ(p.initialize(), kResultOk);
         ASSERT_EQ(p.setup(48000.0), kResultOk);
     }},
    {"active",
     [](Processor& p) {
         ASSERT_EQ(p.initialize(), kResultOk);
         ASSERT_EQ(p.setup(48000.0), kResultOk);
         p.activateBuses();
         ASSERT_EQ(p.setActive(true), kResultOk);
     }},
    {"active, buses off",
     [](Processor& p) {
         ASSERT_EQ(p.initialize(), kResultOk);
         ASSERT_EQ(p.setup(48000.0), kResultOk);
         // Activation without activateBuses: the processor is active, yet a block sent to it is
         // expected to come out silent, as it is for the inactive states.
         ASSERT_EQ(p.setActive(true), kResultOk);
     }},
    {"deactivated",
     [](Processor& p) {
         ASSERT_EQ(p.initialize(), kResultOk);
         ASSERT_EQ(p.setup(48000.0), kResultOk);
         p.activateBuses();
         ASSERT_EQ(p.setActive(true), kResultOk);
         ASSERT_EQ(p.setActive(false), kResultOk);
     }},
    {"terminated while active",
     [](Processor& p) {
         ASSERT_EQ(p.initialize(), kResultOk);
         ASSERT_EQ(p.setup(48000.0), kResultOk);
         p.activateBuses();
         ASSERT_EQ(p.setActive(true), kResultOk);
         // Terminates with no setActive(false) before it, so terminate itself has to deal with a
         // processor that is still active.
         ASSERT_EQ(p.c->vtbl->terminate(p.c), kResultOk);
     }},
};

TEST(CallOrder, SetActiveFalseOnAProcessorNeverActivatedSucceeds) {
    Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(p.setActive(false), kResultOk);
    EXPECT_EQ(p.setActive(false), kResultOk);
    ASSERT_EQ(p.setup(44100.0), kResultOk);
    EXPECT_EQ(p.setActive(false), kResultOk);
    EXPECT_EQ(p.c->vtbl->terminate(p.c), kResultOk);
}

TEST(CallOrder, SetProcessingAnswersNotImplementedInEveryState) {
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        Processor p;
        s.reach(p);
        EXPECT_EQ(p.a->vtbl->setProcessing(p.a, 1), kNotImplemented);
        EXPECT_EQ(p.a->vtbl->setProcessing(p.a, 0), kNotImplemented);
        EXPECT_EQ(p.a->vtbl->setProcessing(p.a, 1), kNotImplemented);
        // For the state that was already terminated this is a second terminate, so the loop
        // exercises that order too.
        p.c->vtbl->terminate(p.c);
    }
    Processor created;  // not even initialized
    EXPECT_EQ(created.a->vtbl->setProcessing(created.a, 1), kNotImplemented);
}

TEST(CallOrder, ZeroSampleFlushesWithoutBusesSucceedInEveryState) {
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        Processor p;
        s.reach(p);
        for (bool arrays : {false, true}) {
            Flush f(arrays, nullptr);
            EXPECT_EQ(p.a->vtbl->process(p.a, &f.data), kResultOk);
        }
        p.c->vtbl->terminate(p.c);
    }
}

TEST(CallOrder, AFlushCarriesParameterChangesWhetherOrNotTheProcessorIsActive) {
    // Feedback at normalized 1 is 99.9 %: 0x42C7CCCD.
    const std::vector<std::uint8_t> feedbackMax = {0, 0, 0x80, 0x3F, 0, 0, 0x48, 0x42, 0xCD, 0xCC, 0xC7, 0x42};
    for (const State& s : states) {
        // The name is a plain char pointer, so it is turned into a string to compare text and not
        // addresses. The flush still has to succeed after terminate, as the test above shows, but
        // nothing is claimed here about the parameter it carries.
        if (std::string(s.name) == "terminated while active") continue;
        SCOPED_TRACE(s.name);
        Processor p;
        s.reach(p);
        OnePoint change(parameterIdFeedback, 1.0);
        Flush f(false, change.changes());
        EXPECT_EQ(p.a->vtbl->process(p.a, &f.data), kResultOk);
        // The whole state is compared, so the flush must store the new feedback and leave the
        // expected bytes of the other parameters in place.
        EXPECT_EQ(saved(p), feedbackMax);
        p.c->vtbl->terminate(p.c);
    }
}

TEST(CallOrder, ABlockOutsideActivationIsSilentAndTouchesNothingElse) {
    // Before any activation, after deactivation and after terminate: no delay
    // memory, so the engine must not run; the output is silence.
    for (const State& s : states) {
        const std::string name = s.name;
        if (name == "active") continue;
        SCOPED_TRACE(name);
        Processor p;
        s.reach(p);
        float x[34], y[34];
        // Both buffers are filled with 0.5 so that silence has to be written: an untouched output
        // would still read 0.5, and so would an input passed straight through. The block covers
        // indexes 1 to 32, which leaves 0 and 33 as guards against writes outside it.
        for (int i = 0; i < 34; ++i) x[i] = y[i] = 0.5f;
        hardening::MonoBlock b(x + 1, y + 1, 32);
        EXPECT_EQ(p.a->vtbl->process(p.a, &b.data), kResultOk);
        for (int i = 1; i <= 32; ++i) EXPECT_EQ(y[i], 0.0f) << i;
        EXPECT_EQ(y[0], 0.5f);
        EXPECT_EQ(y[33], 0.5f);
        for (float v : x) EXPECT_EQ(v, 0.5f);
        p.c->vtbl->terminate(p.c);
    }
}

TEST(CallOrder, StateCallsBeforeAnySetupWork) {
    Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(saved(p), hardening::defaultState);
    const std::vector<std::uint8_t> loaded = {0, 0, 0, 0x40, 0, 0, 0x20, 0x41, 0, 0, 0xA0, 0xC1};  // 2, 10, -20
    host::MemoryStream in(loaded);
    EXPECT_EQ(p.c->vtbl->setState(p.c, in.stream()), kResultOk);
    EXPECT_EQ(saved(p), loaded);
    // The loaded values reach the engine with the first block after activation.
    ASSERT_EQ(p.setup(48000.0), kResultOk);
    p.activateBuses();
    ASSERT_EQ(p.setActive(true), kResultOk);
    // The first block after activation brings no changes, so the state read next shows whether
    // set-up, activation or that block put other values over the loaded ones.
    Flush f(false, nullptr);
    EXPECT_EQ(p.a->vtbl->process(p.a, &f.data), kResultOk);
    EXPECT_EQ(saved(p), loaded);
    p.c->vtbl->terminate(p.c);
}

TEST(CallOrder, ActivationWithoutSetupUsesAUsableRate) {
    Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    p.activateBuses();
    ASSERT_EQ(p.setActive(true), kResultOk);
    // A single 1 followed by 63 zeros. With no rate given by the host, the test asks for finite
    // output and does not pin which rate is used.
    float x[64] = {1.0f}, y[64];
    hardening::MonoBlock b(x, y, 64);
    EXPECT_EQ(p.a->vtbl->process(p.a, &b.data), kResultOk);
    for (float v : y) EXPECT_TRUE(std::isfinite(v));
    p.c->vtbl->terminate(p.c);
}

TEST(CallOrder, RefusedSampleRatesKeepTheLastGoodOne) {
    Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    ASSERT_EQ(p.setup(48000.0), kResultOk);
    // Some of these are valid as doubles and fail as floats: 1e300 is beyond the float range, and
    // 1e-46 is positive but rounds to 0, being less than half the smallest float denormal of about
    // 1.4e-45. 1e10 is finite in both, so a test for positive and finite would let it through; it
    // takes an upper limit to refuse it.
    for (double bad : {0.0, -0.0, -48000.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e10, 1e300, 1e-46}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(p.setup(bad), kInvalidArgument);
    }
    ProcessSetup* none = nullptr;
    EXPECT_EQ(p.a->vtbl->setupProcessing(p.a, none), kInvalidArgument);
    // Still prepared for 48 kHz: the 1 ms taps bring an impulse back 48
    // samples later (at 44.1 kHz they would bring it at 44).
    p.activateBuses();
    ASSERT_EQ(p.setActive(true), kResultOk);
    OnePoint feedback(parameterIdFeedback, 1.0);
    std::vector<float> x(96, 0.0f), y(96, 0.0f);
    x[0] = 1.0f;
    hardening::MonoBlock b(x.data(), y.data(), 96);
    // The feedback change travels in the same block as the impulse, and the block's 96 samples
    // leave room for the echo at 48.
    b.data.inputParameterChanges = feedback.changes();
    EXPECT_EQ(p.a->vtbl->process(p.a, &b.data), kResultOk);
    for (float v : y) EXPECT_TRUE(std::isfinite(v));
    // Exact zero is expected because the echo has not arrived yet. At 44.1 kHz, 1 ms is 44.1
    // samples, so interpolation would spread the echo over indexes 44 and 45 and this check would
    // fail.
    EXPECT_EQ(y[44], 0.0f);
    EXPECT_NE(y[48], 0.0f);
    p.c->vtbl->terminate(p.c);
}

TEST(CallOrder, TerminateTwiceAndDeactivateAfterTerminateReleaseTheMemoryOnce) {
    Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    ASSERT_EQ(p.setup(48000.0), kResultOk);
    ASSERT_EQ(p.setActive(true), kResultOk);
    EXPECT_EQ(p.c->vtbl->terminate(p.c), kResultOk);
    EXPECT_EQ(p.c->vtbl->terminate(p.c), kResultOk);
    EXPECT_EQ(p.setActive(false), kResultOk);
    // And it comes back: initialize runs again and restores the defaults.
    EXPECT_EQ(p.initialize(), kResultOk);
    // A second initialize without a terminate between them answers kResultFalse, and the processor
    // stays usable.
    EXPECT_EQ(p.initialize(), kResultFalse);
    EXPECT_EQ(saved(p), hardening::defaultState);
    p.c->vtbl->terminate(p.c);
}

// There is nothing to compare after a release, so a leak shows up in the sanitizer build alone.
// The inner scopes make each processor go away at its own stage: created, initialized, and active
// with its delay memory held.
TEST(CallOrder, ReleaseWithoutTerminateFreesEverything) {
    // LeakSanitizer (asan preset) reports a delay memory left behind.
    {
        Processor p;  // created, queried and released, never initialized
    }
    {
        Processor p;
        ASSERT_EQ(p.initialize(), kResultOk);
    }
    {
        Processor p;
        ASSERT_EQ(p.initialize(), kResultOk);
        ASSERT_EQ(p.setup(48000.0), kResultOk);
        p.activateBuses();
        ASSERT_EQ(p.setActive(true), kResultOk);
    }
}

TEST(CallOrder, TerminateBeforeInitializeIsHarmless) {
    Processor p;
    EXPECT_EQ(p.c->vtbl->terminate(p.c), kResultOk);
    EXPECT_EQ(p.setActive(false), kResultOk);
    // kResultOk and not kResultFalse: the early terminate must not leave the processor looking
    // initialized.
    EXPECT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(saved(p), hardening::defaultState);
    p.c->vtbl->terminate(p.c);
}

TEST(CallOrder, ControllerTerminateTwiceAndReleaseWithoutTerminate) {
    {
        hardening::Controller ctl;
        EXPECT_EQ(ctl.e->vtbl->initialize(ctl.e, &hardening::hostContext), kResultOk);
        EXPECT_EQ(ctl.e->vtbl->initialize(ctl.e, &hardening::hostContext), kResultFalse);
        EXPECT_EQ(ctl.e->vtbl->terminate(ctl.e), kResultOk);
        EXPECT_EQ(ctl.e->vtbl->terminate(ctl.e), kResultOk);
        EXPECT_EQ(ctl.e->vtbl->initialize(ctl.e, &hardening::hostContext), kResultOk);
        // The Amount default, 50 % of a range from 0 to 100, read back after the controller was
        // terminated and initialized again.
        EXPECT_EQ(ctl.e->vtbl->getParamNormalized(ctl.e, parameterIdAmount), 0.5);
    }
    {
        hardening::Controller ctl;  // terminate before initialize, then released uninitialized
        EXPECT_EQ(ctl.e->vtbl->terminate(ctl.e), kResultOk);
        EXPECT_EQ(ctl.e->vtbl->setComponentHandler(ctl.e, nullptr), kResultOk);
    }
}

// A host's component handler that counts its references.
struct CountedHandler {
    // Must stay the first member, since face() hands out the address of the struct as the
    // interface pointer.
    const IComponentHandlerVtbl* vtbl = &table;
    int refs = 1;  // the host's own

    static tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32 addRef(void* self) { return static_cast<uint32>(++static_cast<CountedHandler*>(self)->refs); }
    // Counts down without deleting anything, so the test can still read refs after the controller
    // has let go.
    static uint32 release(void* self) { return static_cast<uint32>(--static_cast<CountedHandler*>(self)->refs); }
    static tresult edit(void*, ParamID) { return kResultOk; }
    static tresult perform(void*, ParamID, ParamValue) { return kResultOk; }
    static tresult restart(void*, int32) { return kResultOk; }
    // Positional, in the order of the interface's functions. edit fills both the begin and the end
    // slot, which take the same arguments.
    static constexpr IComponentHandlerVtbl table = {query, addRef, release, edit, perform, edit, restart};
    IComponentHandler* face() { return reinterpret_cast<IComponentHandler*>(this); }
};

TEST(CallOrder, ReleasingTheControllerGivesTheHandlerBack) {
    // terminate keeps the handler; the last release, through either face,
    // gives the reference back, also without terminate.
    for (bool terminateFirst : {true, false}) {
        for (bool throughMidiFace : {false, true}) {
            SCOPED_TRACE(std::string(terminateFirst ? "terminated" : "not terminated") +
                         (throughMidiFace ? ", midi face last" : ""));
            // Declared outside the controller's scope so that it outlives the controller, whose
            // last release still calls into it. The count should go from 1 to 2 when the handler
            // is set, stay at 2 through terminate and be back at 1 after the scope.
            CountedHandler h;
            {
                hardening::Controller ctl;
                ASSERT_EQ(ctl.e->vtbl->initialize(ctl.e, &hardening::hostContext), kResultOk);
                ASSERT_EQ(ctl.e->vtbl->setComponentHandler(ctl.e, h.face()), kResultOk);
                EXPECT_EQ(h.refs, 2);
                if (terminateFirst) {
                    ASSERT_EQ(ctl.e->vtbl->terminate(ctl.e), kResultOk);
                    EXPECT_EQ(h.refs, 2);
                }
                if (throughMidiFace) {
                    void* midi = nullptr;
                    ASSERT_EQ(ctl.e->vtbl->queryInterface(ctl.e, Steinberg_Vst_IMidiMapping_iid.bytes, &midi),
                              kResultOk);
                    // queryInterface gave the MIDI face a reference of its own, so the controller
                    // survives this release and the handler is still held. Clearing ctl.e
                    // afterwards leaves the fixture no pointer to release a second time.
                    ctl.e->vtbl->release(ctl.e);  // the fixture's reference, first
                    ctl.e = nullptr;
                    static_cast<vst3::IMidiMapping*>(midi)->vtbl->release(midi);
                }
            }
            EXPECT_EQ(h.refs, 1);
        }
    }
}

}  // namespace
