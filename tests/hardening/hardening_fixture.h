// The module's two objects as a host creates them, through the factory and
// their function tables, for the tests of calls and inputs a host may send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/descriptions.h"
#include "host/host_context.h"
#include "plugin/factory.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

namespace hardening {

using Component = vst3::IComponent;
using AudioProcessor = vst3::IAudioProcessor;
using EditController = vst3::IEditController;

using host::hostContext;

template <class F>
F* create(const vst3::Uid& cid, const vst3::Uid& iid) {
    void* obj = nullptr;
    EXPECT_EQ(factory.vtbl->createInstance(&factory, cid.bytes, iid.bytes, &obj), vst3::kResultOk);
    return static_cast<F*>(obj);
}

// A created processor (not initialized) and its IAudioProcessor face; the
// test decides every further call. Both references are given back at the end.
struct Processor {
    Component* c = create<Component>(dataPluginCID, vst3::Steinberg_Vst_IComponent_iid);
    AudioProcessor* a = nullptr;

    Processor() {
        void* face = nullptr;
        EXPECT_EQ(c->vtbl->queryInterface(c, vst3::Steinberg_Vst_IAudioProcessor_iid.bytes, &face), vst3::kResultOk);
        a = static_cast<AudioProcessor*>(face);
    }
    ~Processor() {
        a->vtbl->release(a);
        c->vtbl->release(c);
    }
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    vst3::tresult initialize() { return c->vtbl->initialize(c, &hostContext); }
    vst3::tresult setup(double rate) {
        vst3::ProcessSetup s{vst3::kRealtime, vst3::kSample32, 512, rate};
        return a->vtbl->setupProcessing(a, &s);
    }
    void activateBuses() {
        EXPECT_EQ(c->vtbl->activateBus(c, vst3::kAudio, vst3::kInput, 0, 1), vst3::kResultOk);
        EXPECT_EQ(c->vtbl->activateBus(c, vst3::kAudio, vst3::kOutput, 0, 1), vst3::kResultOk);
    }
    vst3::tresult setActive(bool on) { return c->vtbl->setActive(c, on ? 1 : 0); }
};

struct Controller {
    EditController* e = create<EditController>(dataControllerCID, vst3::Steinberg_Vst_IEditController_iid);
    ~Controller() {
        if (e != nullptr) e->vtbl->release(e);
    }
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
};

// One mono block through process: in and out each one bus of one channel
// (out may be in, for in-place processing).
struct MonoBlock {
    float* in;
    float* out;
    vst3::AudioBusBuffers inBus{};
    vst3::AudioBusBuffers outBus{};
    vst3::ProcessData data{};

    MonoBlock(float* x, float* y, std::int32_t n) : in(x), out(y) {
        inBus.numChannels = 1;
        inBus.channelBuffers32 = &in;
        outBus.numChannels = 1;
        outBus.channelBuffers32 = &out;
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }
};

inline const std::vector<std::uint8_t> defaultState = {0, 0, 0x80, 0x3F, 0, 0, 0x48, 0x42, 0, 0, 0, 0};

}  // namespace hardening
