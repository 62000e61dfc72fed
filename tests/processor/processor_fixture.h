// A processor made by the module's factory and driven through its faces,
// with its fields in reach for what the faces do not show (the engine, the
// two arrays of values, the flags and syncLock).
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "plugin/factory.h"
#include "plugin/feedback_bound.h"
#include "plugin/plugin.h"
#include "plugin/sync_lock.h"

namespace testing_processor {

using namespace vst3;

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Any non-null context marks the processor initialized; it is never called.
inline FUnknown* hostContext() {
    static FUnknown context{nullptr};
    return &context;
}

class Processor {
public:
    Processor() {
        void* obj = nullptr;
        EXPECT_EQ(factory.vtbl->createInstance(&factory, dataPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj),
                  kResultOk);
        p = pluginOfComponent(obj);
    }
    // A host terminates before the last release; the object is not filled at
    // creation, so terminate only one that was initialized.
    ~Processor() {
        if (initialized) c()->terminate(component());
        c()->release(component());
    }
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    void* component() { return &p->vtblIComponent; }
    void* audio() { return &p->vtblIAudioProcessor; }
    const IComponentVtbl* c() { return p->vtblIComponent; }
    const IAudioProcessorVtbl* a() { return p->vtblIAudioProcessor; }

    tresult initialize() {
        initialized = true;
        return c()->initialize(component(), hostContext());
    }
    tresult setup(double rate) {
        ProcessSetup s{kRealtime, kSample32, 4096, rate};
        return a()->setupProcessing(audio(), &s);
    }
    void activateBuses(TBool in = 1, TBool out = 1) {
        EXPECT_EQ(c()->activateBus(component(), kAudio, kInput, 0, in), kResultOk);
        EXPECT_EQ(c()->activateBus(component(), kAudio, kOutput, 0, out), kResultOk);
    }
    tresult setActive(TBool state) { return c()->setActive(component(), state); }
    // initialize, setup, both buses on, active: what every host does first.
    void start(double rate = 48000.0) {
        ASSERT_EQ(initialize(), kResultOk);
        ASSERT_EQ(setup(rate), kResultOk);
        activateBuses();
        ASSERT_EQ(setActive(1), kResultOk);
    }
    tresult process(ProcessData& d) { return a()->process(audio(), &d); }
    tresult getState(IBStream* s) { return c()->getState(component(), s); }
    tresult setState(IBStream* s) { return c()->setState(component(), s); }

    // The values the engine holds, in plain units.
    float engineRate() const { return p->engine.flanger.lfo.frequency; }
    float engineAmountSeconds() const { return p->engine.flanger.amount; }
    float engineFeedbackGain() const { return p->engine.flanger.comb.fb.target; }

    // Holds syncLock from outside, as a state call would.
    void holdLock() { ASSERT_EQ(syncLockExchange(&p->syncLock, 1), 0); }
    void releaseLock() { syncLockRelease(&p->syncLock); }

    plugin* p = nullptr;
    bool initialized = false;
};

// The engine's view of each plain value, as engine_set_parameter writes it.
inline float amountSeconds(float percent) { return percent * 1.0000001e-5f; }
inline float feedbackGain(float percent) { return percent * 0.01f; }

}  // namespace testing_processor
