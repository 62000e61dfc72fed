// The module as one peer: loaded from its bundle, one processor created,
// set up and activated, and each block handed to process with the block's
// changes at offset 0, as a host sends automation.
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/peer.h"
#include "data/parameters.h"
#include "host/host_context.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/plugin_instance.h"
#include "vst3/processor.h"

namespace peers {

using namespace vst3;

namespace {

// Announced to the processor in setupProcessing and used as the length of the right buffer, so the
// n passed to run must not exceed it.
constexpr int32 maxBlock = 4096;

// One processor: created through the factory, initialized, set up for 32-bit
// blocks on mono (or, channels 2, stereo) buses and activated.
struct Instance {
    // Non-null from the factory call until destroy, which tests it to know whether there is
    // anything to take down.
    IComponent* component = nullptr;
    IAudioProcessor* audio = nullptr;

    // The order follows the VST 3 life cycle: initialize first, then bus arrangement and setup
    // while still inactive, then the buses, setActive and finally setProcessing.
    bool create(IPluginFactory3* f, const char cid[16], int channels) {
        void* obj = nullptr;
        if (f->vtbl->createInstance(f, cid, Steinberg_Vst_IComponent_iid.bytes, &obj) != kResultOk) return false;
        component = static_cast<IComponent*>(obj);
        void* a = nullptr;
        // This adds a second reference to the one the factory gave, which is why destroy releases
        // both pointers.
        component->vtbl->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &a);
        audio = static_cast<IAudioProcessor*>(a);
        component->vtbl->initialize(component, &host::hostContext);
        // Mono asks for nothing and keeps the arrangement the processor starts with.
        if (channels == 2) {
            SpeakerArrangement in = kStereo, out = kStereo;
            if (audio->vtbl->setBusArrangements(audio, &in, 1, &out, 1) != kResultTrue) return false;
        }
        ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
        audio->vtbl->setupProcessing(audio, &setup);
        component->vtbl->activateBus(component, kAudio, kInput, 0, 1);
        component->vtbl->activateBus(component, kAudio, kOutput, 0, 1);
        component->vtbl->setActive(component, 1);
        audio->vtbl->setProcessing(audio, 1);
        return true;
    }
    void destroy() {
        if (component == nullptr) return;
        // Undoes create in reverse: processing stops before deactivation, and terminate comes
        // before the last references go.
        audio->vtbl->setProcessing(audio, 0);
        component->vtbl->setActive(component, 0);
        component->vtbl->terminate(component);
        audio->vtbl->release(audio);
        component->vtbl->release(component);
        // Makes a second destroy do nothing.
        component = nullptr;
    }
};

// record is a position in parameterInData; load uses 0 for rate, 1 for amount and 2 for feedback.
double normalized(int record, double plain) { return parameterMapToNormalized(parameterInData[record], plain); }

class ModulePeer : public Peer {
public:
    bool load(const std::string& bundle, std::string& error, int channelCount) {
        channels = channelCount;
        module = host::Module::load(bundle, error);
        if (!module) return false;
        std::string className;
        if (!host::findAudioEffectClass(module->factory(), cid, className, error)) return false;
        if (!main.create(module->factory(), cid, channels)) {
            error = channels == 2 ? "createInstance or the stereo buses refused" : "createInstance refused";
            return false;
        }
        // Per mode and per parity, the list of that block's changes.
        for (Mode m : modes) {
            for (int odd = 0; odd < 2; ++odd) {
                // Built once here so that run only picks a list. Even blocks take the values at
                // index 0 and odd blocks those at index 1, so a changing parameter alternates
                // between the two.
                host::ParameterChanges& c = lists[static_cast<int>(m)][odd];
                if (changesRate(m)) c.add(parameterIdRate).add(0, normalized(0, rateHz[odd]));
                if (changesAmount(m)) c.add(parameterIdAmount).add(0, normalized(1, amountPercent[odd]));
                if (changesFeedback(m)) c.add(parameterIdFeedback).add(0, normalized(2, feedbackPercent[odd]));
            }
        }
        // A mode sends only the parameters it changes, so the others would stay at the processor's
        // defaults. This one-sample silent block gives all three their index 0 values first.
        host::ParameterChanges settings;
        settings.add(parameterIdRate).add(0, normalized(0, rateHz[0]));
        settings.add(parameterIdAmount).add(0, normalized(1, amountPercent[0]));
        settings.add(parameterIdFeedback).add(0, normalized(2, feedbackPercent[0]));
        float x = 0.0f, y = 0.0f;
        block(&x, &y, 1, settings.changes());
        name = channels == 2 ? "sweepcomb stereo" : "sweepcomb";
        return true;
    }
    // The members go after this body, so each instance is released while module is still held.
    ~ModulePeer() override {
        dropInstances();
        main.destroy();
    }

    void run(const float* in, float* out, int n, Mode mode, bool odd) override {
        block(in, out, n, lists[static_cast<int>(mode)][odd ? 1 : 0].changes());
    }

    // The slot is added before the clock starts, which keeps the vector's growth out of the
    // figure. The time covers all of create, from the factory call to setProcessing.
    double addInstance() override {
        extra.emplace_back();
        const auto start = std::chrono::steady_clock::now();
        extra.back().create(module->factory(), cid, channels);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(end - start).count();
    }
    void dropInstances() override {
        // Instance has no destructor, so clear alone would drop the pointers without releasing
        // their objects.
        for (Instance& x : extra) x.destroy();
        extra.clear();
    }

private:
    void block(const float* in, float* out, int n, IParameterChanges* changes) {
        // Both channels read the same samples. The buses carry the channel count, so with channels
        // 1 the second pointers are outside what the bus describes.
        inputs[0] = inputs[1] = const_cast<float*>(in);
        outputs[0] = out;
        outputs[1] = right;  // the stereo module's right channel, not looked at
        AudioBusBuffers inBus{channels, 0, {inputs}};
        AudioBusBuffers outBus{channels, 0, {outputs}};
        // Zeroed so that what is not set below, such as events and output parameter changes,
        // reaches the processor as null.
        ProcessData d{};
        d.processMode = kRealtime;
        d.symbolicSampleSize = kSample32;
        d.numSamples = n;
        d.numInputs = 1;
        d.numOutputs = 1;
        d.inputs = &inBus;
        d.outputs = &outBus;
        d.inputParameterChanges = changes;
        main.audio->vtbl->process(main.audio, &d);
    }
    std::unique_ptr<host::Module> module;
    char cid[16] = {};
    Instance main;
    std::vector<Instance> extra;
    // An empty list for the fixed mode: what a host sends when nothing moves.
    host::ParameterChanges lists[std::size(modes)][2];
    float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    float right[maxBlock] = {};
};

}  // namespace

std::unique_ptr<Peer> loadModule(const std::string& path, std::string& error, int channels) {
    auto p = std::make_unique<ModulePeer>();
    // On failure p is destroyed here, which also takes down whatever load had already created, and
    // error holds the reason.
    if (!p->load(path, error, channels)) return nullptr;
    return p;
}

namespace {

// Presents two peers as one stereo peer by running them one after the other, so a timed run costs
// the sum of both.
class PairPeer : public Peer {
public:
    PairPeer(std::unique_ptr<Peer> a, std::unique_ptr<Peer> b) : left(std::move(a)), right(std::move(b)) {
        // Read from left because a is empty after the move. "DJ Flanger" becomes "DJ Flanger x2",
        // the name printText looks up.
        name = left->name + " x2";
        channels = 2;
    }
    void run(const float* in, float* out, int n, Mode mode, bool odd) override {
        // Both write to the same out, which ends up holding the right peer's samples.
        left->run(in, out, n, mode, odd);
        right->run(in, out, n, mode, odd);
    }
    // Each call times itself, so the order in which the two are evaluated does not affect the sum.
    double addInstance() override { return left->addInstance() + right->addInstance(); }
    void dropInstances() override {
        left->dropInstances();
        right->dropInstances();
    }

private:
    std::unique_ptr<Peer> left, right;
};

}  // namespace

std::unique_ptr<Peer> pairOf(std::unique_ptr<Peer> left, std::unique_ptr<Peer> right) {
    return std::make_unique<PairPeer>(std::move(left), std::move(right));
}

}  // namespace peers
