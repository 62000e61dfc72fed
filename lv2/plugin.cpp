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
#include "data/parameters.h"
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "dsp/stereo_engine.h"
#include "lv2/ports.h"

namespace {

// What makes a plug-in of this library the mono or the stereo flanger: its
// engine and its calls, its parameter records (one control port each), its
// channels, and what a control port's value means as a plain value.
struct Mono {
    using Engine = ::engine;
    static constexpr std::size_t parameterCount = ::parameterCount;
    static constexpr const ParameterInData* records = parameterInData;
    static constexpr std::uint32_t channels = 1;
    static void init(Engine* e) { engine_init(e); }
    static void setSampleRate(Engine* e, float rate) { engine_set_sample_rate(e, rate); }
    static std::uint64_t memReq(const Engine* e) { return engine_mem_req(e); }
    static void memSet(Engine* e, void* block) { engine_mem_set(e, block); }
    static void reset(Engine* e) { engine_reset(e); }
    static void setParameter(Engine* e, std::uint64_t index, float v) { engine_set_parameter(e, index, v); }
    static void processBlock(Engine* e, const float* const* x, float* const* y, uint32_t n) {
        engine_process_block(e, x, y, n);
    }
    static double plainOfPort(std::size_t, float port) { return static_cast<double>(port); }
};

struct Stereo {
    using Engine = ::stereo_engine;
    static constexpr std::size_t parameterCount = stereoParameterCount;
    static constexpr const ParameterInData* records = stereoParameterInData;
    static constexpr std::uint32_t channels = 2;
    static void init(Engine* e) { stereo_engine_init(e); }
    static void setSampleRate(Engine* e, float rate) { stereo_engine_set_sample_rate(e, rate); }
    static std::uint64_t memReq(const Engine* e) { return stereo_engine_mem_req(e); }
    static void memSet(Engine* e, void* block) { stereo_engine_mem_set(e, block); }
    static void reset(Engine* e) { stereo_engine_reset(e); }
    static void setParameter(Engine* e, std::uint64_t index, float v) { stereo_engine_set_parameter(e, index, v); }
    static void processBlock(Engine* e, const float* const* x, float* const* y, uint32_t n) {
        stereo_engine_process_block(e, x, y, n);
    }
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
    K::init(&s->engine);
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        s->parameters[k] = static_cast<float>(K::records[k].defaultValue);
        K::setParameter(&s->engine, K::records[k].index, s->parameters[k]);
    }
    K::setSampleRate(&s->engine, rate);
    s->mem = std::malloc(K::memReq(&s->engine));
    if (s->mem == nullptr) {
        std::free(s);
        return nullptr;
    }
    K::memSet(&s->engine, s->mem);
    K::reset(&s->engine);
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
        const ParameterInData& record = K::records[k];
        const double v = parameterAdjustPlain(record, K::plainOfPort(k, port));
        if (std::isnan(v)) continue;
        if (static_cast<double>(s->parameters[k]) == v) continue;
        s->parameters[k] = static_cast<float>(v);
        K::setParameter(&s->engine, record.index, s->parameters[k]);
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
        K::reset(&s->engine);
        s->resetAtRun = false;
    }
    bool buffers = true;
    for (uint32_t c = 0; c < K::channels; ++c) buffers = buffers && s->input[c] != nullptr && s->output[c] != nullptr;
    if (s->active && (n == 0 || buffers)) {
        K::processBlock(&s->engine, s->input, s->output, n);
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
