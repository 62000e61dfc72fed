// The flanger as two LV2 plug-ins, mono and stereo: the same engines and the
// same block rules as the VST 3 processors, driven through LV2's ports.
// Control ports are read at the start of each run() and applied as the
// VST 3 processor applies a change at offset 0, so a host that changes a
// control once per run() hears exactly what the VST 3 module gives for one
// change per block.
//
// LV2's threading classes: instantiate, activate, deactivate and cleanup are
// never called at the same time as anything else on the instance; run and
// connect_port come from the audio thread.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdlib>

#include "data/descriptions.h"
#include "data/products.h"
#include "data/stereo_descriptions.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "lv2/ports.h"

namespace {

// What makes a plug-in of this library the mono or the stereo flanger: the
// flanger as every format sees it (data/products.h), its channels, and what a
// control port's value means as a plain value. Each parameter record has one
// control port.
struct Mono : MonoFlanger {
    static constexpr std::uint32_t channels = 1;
    static double plainOfPort(std::size_t, float port) { return static_cast<double>(port); }
};

struct Stereo : StereoFlanger {
    static constexpr std::uint32_t channels = 2;
    // The "enabled" port is Bypass inverted: below 0.5 the plug-in is
    // bypassed.
    static double plainOfPort(std::size_t k, float port) {
        if (k != lv2StereoPortEnabled) return static_cast<double>(port);
        return port >= 0.5f ? 0.0 : 1.0;
    }
};

template <class K>
struct Instance {
    typename K::Engine engine;
    void* mem;                                 // delay memory, from instantiate to cleanup
    float parameters[K::parameterCount];       // plain values the engine has, by record
    const float* controls[K::parameterCount];  // the host's control ports (null: not connected)
    const float* input[K::channels];
    float* output[K::channels];
    bool active;
    bool resetAtRun;  // activated, no run() since: the next run() resets the engine first
};

// ------------------------------------------------------- instantiation class

// Refuses (null) what the VST 3 processor's setupProcessing refuses, and a
// failed allocation. Everything run() needs is allocated here.
template <class K>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    float rate = 0.0f;
    if (!engine_accept_sample_rate(sampleRate, &rate)) return nullptr;
    auto* s = static_cast<Instance<K>*>(std::calloc(1, sizeof(Instance<K>)));
    if (s == nullptr) return nullptr;
    K::engineInit(&s->engine);
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        s->parameters[k] = static_cast<float>(K::table().data[k].defaultValue);
        K::engineSetParameter(&s->engine, K::table().data[k].index, s->parameters[k]);
    }
    K::engineSetSampleRate(&s->engine, rate);
    s->mem = std::malloc(K::engineMemReq(&s->engine));
    if (s->mem == nullptr) {
        std::free(s);
        return nullptr;
    }
    K::engineMemSet(&s->engine, s->mem);
    K::engineReset(&s->engine);
    return s;
}

// The engine is reset at the first run() after this, once the control ports
// hold the host's values: the effect starts on them (smoothers on their
// targets, LFO at phase 0), as the VST 3 module does after a parameter-only
// call and a re-activation.
template <class K>
void activate(LV2_Handle h) {
    auto* s = static_cast<Instance<K>*>(h);
    s->active = true;
    s->resetAtRun = true;
}

template <class K>
void deactivate(LV2_Handle h) {
    static_cast<Instance<K>*>(h)->active = false;
}

template <class K>
void cleanup(LV2_Handle h) {
    auto* s = static_cast<Instance<K>*>(h);
    std::free(s->mem);
    std::free(s);
}

// No extension: no state (hosts keep the control ports' values), no worker.
const void* extensionData(const char*) { return nullptr; }

// ---------------------------------------------------------------- audio class

// Ports beyond the plug-in's are ignored; null disconnects.
template <class K>
void connectPort(LV2_Handle h, uint32_t port, void* data) {
    auto* s = static_cast<Instance<K>*>(h);
    constexpr uint32_t inputs = K::parameterCount, outputs = inputs + K::channels;
    if (port < inputs) {
        s->controls[port] = static_cast<const float*>(data);
    } else if (port < outputs) {
        s->input[port - inputs] = static_cast<const float*>(data);
    } else if (port < outputs + K::channels) {
        s->output[port - outputs] = static_cast<float*>(data);
    }
}

// Each control as one change at offset 0: limited to its range, a NaN
// skipped (the last good value stays), applied only when it differs.
template <class K>
void readControls(Instance<K>* s) {
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        if (s->controls[k] == nullptr) continue;
        // Looked for before the limit too, which turns a NaN into 0 for a
        // two-state parameter.
        const float port = *s->controls[k];
        if (std::isnan(port)) continue;
        const ParameterInData& record = K::table().data[k];
        const double v = parameterAdjustPlain(record, K::plainOfPort(k, port));
        if (std::isnan(v)) continue;
        if (static_cast<double>(s->parameters[k]) == v) continue;
        s->parameters[k] = static_cast<float>(v);
        K::engineSetParameter(&s->engine, record.index, s->parameters[k]);
    }
}

// Inputs and outputs may share buffers. Inactive or without one of its
// buffers, the plug-in writes silence to the outputs it has and the engine
// does not run (as the VST 3 processor does for a missing buffer).
template <class K>
void run(LV2_Handle h, uint32_t n) {
    auto* s = static_cast<Instance<K>*>(h);
    const fp_env_state fp = fp_env_flush_denormals();
    readControls(s);
    if (s->resetAtRun) {
        K::engineReset(&s->engine);
        s->resetAtRun = false;
    }
    bool buffers = true;
    for (uint32_t c = 0; c < K::channels; ++c) buffers = buffers && s->input[c] != nullptr && s->output[c] != nullptr;
    if (s->active && (n == 0 || buffers)) {
        K::engineProcess(&s->engine, s->input, s->output, n);
    } else {
        for (float* out : s->output) {
            if (out == nullptr) continue;
            for (uint32_t i = 0; i < n; ++i) out[i] = 0.0f;
        }
    }
    fp_env_restore(fp);
}

template <class K>
constexpr LV2_Descriptor descriptorOf(const char* uri) {
    return {
        .URI = uri,
        .instantiate = instantiate<K>,
        .connect_port = connectPort<K>,
        .activate = activate<K>,
        .run = run<K>,
        .deactivate = deactivate<K>,
        .cleanup = cleanup<K>,
        .extension_data = extensionData,
    };
}

const LV2_Descriptor descriptors[2] = {descriptorOf<Mono>(dataLv2PluginUri),
                                       descriptorOf<Stereo>(dataLv2StereoPluginUri)};

}  // namespace

// ------------------------------------------------------------ discovery class

// The mono plug-in at index 0, the stereo one at index 1.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < 2 ? &descriptors[index] : nullptr;
}
