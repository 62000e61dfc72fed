// The stereo processor and controller made by the stereo module's factory
// (linked in) and driven through their faces, with their fields in reach
// for what the faces do not show.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "host/memory_stream.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "plugin/stereo/stereo_controller.h"
#include "plugin/stereo/stereo_factory.h"
#include "plugin/stereo/stereo_plugin.h"
#include "plugin/sync_lock.h"

namespace testing_stereo {

using namespace vst3;

// Compares floats by bit pattern, which is stricter than ==: 0.0f and -0.0f come out different,
// while a NaN matches itself if its bits are the same.
inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The vtable is null, so the address can be handed over but a call through it would crash. It is
// static, so the pointer stays valid however long an object keeps it.
inline FUnknown* hostContext() {
    static FUnknown context{nullptr};
    return &context;
}

// The normalized value of a plain one, by the stereo table.
inline double normalized(std::size_t record, double plain) {
    return parameterMapToNormalized(stereoParameterInData[record], plain);
}

// The bytes of a state with these plain values.
inline std::vector<std::uint8_t> stateBytes(const float (&v)[stereoParameterCount]) {
    unsigned char b[stereoStateSize];
    stereoStateEncode(v, b);
    return {b, b + stereoStateSize};
}

// Plain values in record order: Rate, Amount, Feedback, Spread, Mix, Output, Bypass.
inline constexpr float defaults[stereoParameterCount] = {1.0f, 50.0f, 0.0f, 90.0f, 50.0f, 0.0f, 0.0f};

// Holds the reference that createInstance hands out. Construction only creates the object; start()
// is a separate step so that a test can call arrange() first. Copies are barred because two owners
// would release the same object twice.
class StereoProcessor {
public:
    StereoProcessor() {
        void* obj = nullptr;
        EXPECT_EQ(stereoFactory.vtbl->createInstance(&stereoFactory, dataStereoPluginCID.bytes,
                                                     Steinberg_Vst_IComponent_iid.bytes, &obj),
                  kResultOk);
        // The cast from void* relies on the component face lying at the very start of the struct,
        // so that its address is also the object's.
        p = static_cast<stereoPlugin*>(obj);
    }
    ~StereoProcessor() {
        // terminate pairs with initialize, so an object that never went through start() is only
        // released.
        if (initialized) c()->terminate(component());
        c()->release(component());
    }
    StereoProcessor(const StereoProcessor&) = delete;
    StereoProcessor& operator=(const StereoProcessor&) = delete;

    // Each face is called with the address of its own vtable field: component() goes with c(),
    // audio() with a().
    void* component() { return &p->vtblIComponent; }
    void* audio() { return &p->vtblIAudioProcessor; }
    const IComponentVtbl* c() { return p->vtblIComponent; }
    const IAudioProcessorVtbl* a() { return p->vtblIAudioProcessor; }

    tresult arrange(SpeakerArrangement in, SpeakerArrangement out) {
        return a()->setBusArrangements(audio(), &in, 1, &out, 1);
    }
    // initialize, setup, both buses on, active: what every host does first.
    void start(double rate = 48000.0) {
        // Set before the call, so that terminate follows even an initialize that fails. A failed
        // ASSERT below leaves start() only; the calling test carries on.
        initialized = true;
        ASSERT_EQ(c()->initialize(component(), hostContext()), kResultOk);
        ProcessSetup s{kRealtime, kSample32, 4096, rate};
        ASSERT_EQ(a()->setupProcessing(audio(), &s), kResultOk);
        ASSERT_EQ(c()->activateBus(component(), kAudio, kInput, 0, 1), kResultOk);
        ASSERT_EQ(c()->activateBus(component(), kAudio, kOutput, 0, 1), kResultOk);
        ASSERT_EQ(c()->setActive(component(), 1), kResultOk);
    }
    tresult process(ProcessData& d) { return a()->process(audio(), &d); }
    tresult getState(IBStream* s) { return c()->getState(component(), s); }
    tresult setState(IBStream* s) { return c()->setState(component(), s); }
    std::vector<std::uint8_t> state() {
        host::MemoryStream out;
        EXPECT_EQ(getState(out.stream()), kResultOk);
        return out.data;
    }
    // The result goes back unchecked, so that a test can expect a refusal.
    tresult load(const std::vector<std::uint8_t>& bytes) {
        host::MemoryStream in(bytes);
        return setState(in.stream());
    }

    stereoPlugin* p = nullptr;
    bool initialized = false;
};

class StereoController {
public:
    StereoController() {
        void* obj = nullptr;
        EXPECT_EQ(stereoFactory.vtbl->createInstance(&stereoFactory, dataStereoControllerCID.bytes,
                                                     Steinberg_Vst_IEditController_iid.bytes, &obj),
                  kResultOk);
        c = static_cast<stereoController*>(obj);
        EXPECT_EQ(v()->initialize(c, hostContext()), kResultOk);
    }
    // The constructor has already called initialize, so terminate needs no flag here.
    ~StereoController() {
        v()->terminate(c);
        v()->release(c);
    }
    StereoController(const StereoController&) = delete;
    StereoController& operator=(const StereoController&) = delete;

    const IEditControllerVtbl* v() { return c->vtblIEditController; }
    // Takes the same bytes as the processor's load(), but through setComponentState.
    tresult load(const std::vector<std::uint8_t>& bytes) {
        host::MemoryStream in(bytes);
        return v()->setComponentState(c, in.stream());
    }

    stereoController* c = nullptr;
};

}  // namespace testing_stereo
