// The flanger as an LV2 plug-in: the same engine and the same block rules as
// the VST 3 processor, driven through LV2's ports. Control ports are read at
// the start of each run() and applied as the VST 3 processor applies a
// change at offset 0, so a host that changes a control once per run() hears
// exactly what the VST 3 module gives for one change per block.
//
// LV2's threading classes: instantiate, activate, deactivate and cleanup are
// never called at the same time as anything else on the instance; run and
// connect_port come from the audio thread.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdlib>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "lv2/ports.h"

namespace {

struct Instance {
    ::engine engine;
    void* mem;                              // delay memory, from instantiate to cleanup
    float parameters[parameterCount];       // plain values the engine has, by record
    const float* controls[parameterCount];  // the host's control ports (null: not connected)
    const float* input;
    float* output;
    bool active;
    bool resetAtRun;  // activated, no run() since: the next run() resets the engine first
};

// ------------------------------------------------------- instantiation class

// Refuses (null) what the VST 3 processor's setupProcessing refuses, and a
// failed allocation. Everything run() needs is allocated here.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    float rate = 0.0f;
    if (!engine_accept_sample_rate(sampleRate, &rate)) return nullptr;
    auto* s = static_cast<Instance*>(std::calloc(1, sizeof(Instance)));
    if (s == nullptr) return nullptr;
    engine_init(&s->engine);
    for (std::size_t k = 0; k < parameterCount; ++k) {
        s->parameters[k] = static_cast<float>(parameterInData[k].defaultValue);
        engine_set_parameter(&s->engine, parameterInData[k].index, s->parameters[k]);
    }
    engine_set_sample_rate(&s->engine, rate);
    s->mem = std::malloc(engine_mem_req(&s->engine));
    if (s->mem == nullptr) {
        std::free(s);
        return nullptr;
    }
    engine_mem_set(&s->engine, s->mem);
    engine_reset(&s->engine);
    return s;
}

// The engine is reset at the first run() after this, once the control ports
// hold the host's values: the effect starts on them (smoothers on their
// targets, LFO at phase 0), as the VST 3 module does after a parameter-only
// call and a re-activation.
void activate(LV2_Handle h) {
    auto* s = static_cast<Instance*>(h);
    s->active = true;
    s->resetAtRun = true;
}

void deactivate(LV2_Handle h) { static_cast<Instance*>(h)->active = false; }

void cleanup(LV2_Handle h) {
    auto* s = static_cast<Instance*>(h);
    std::free(s->mem);
    std::free(s);
}

// No extension: no state (hosts keep the control ports' values), no worker.
const void* extensionData(const char*) { return nullptr; }

// ---------------------------------------------------------------- audio class

// Ports beyond the plug-in's are ignored; null disconnects.
void connectPort(LV2_Handle h, uint32_t port, void* data) {
    auto* s = static_cast<Instance*>(h);
    if (port < parameterCount) {
        s->controls[port] = static_cast<const float*>(data);
    } else if (port == lv2PortInput) {
        s->input = static_cast<const float*>(data);
    } else if (port == lv2PortOutput) {
        s->output = static_cast<float*>(data);
    }
}

// Each control as one change at offset 0: limited to its range, a NaN
// skipped (the last good value stays), applied only when it differs.
void readControls(Instance* s) {
    for (std::size_t k = 0; k < parameterCount; ++k) {
        if (s->controls[k] == nullptr) continue;
        const ParameterInData& record = parameterInData[k];
        const double v = parameterAdjustPlain(record, static_cast<double>(*s->controls[k]));
        if (std::isnan(v)) continue;
        if (static_cast<double>(s->parameters[k]) == v) continue;
        s->parameters[k] = static_cast<float>(v);
        engine_set_parameter(&s->engine, record.index, s->parameters[k]);
    }
}

// Input and output may be the same buffer. Without an output nothing is
// written; inactive or without an input, the output gets silence and the
// engine does not run (as the VST 3 processor does for a missing buffer).
void run(LV2_Handle h, uint32_t n) {
    auto* s = static_cast<Instance*>(h);
    const fp_env_state fp = fp_env_flush_denormals();
    readControls(s);
    if (s->resetAtRun) {
        engine_reset(&s->engine);
        s->resetAtRun = false;
    }
    const bool buffers = n == 0 || (s->input != nullptr && s->output != nullptr);
    if (s->active && buffers) {
        const float* x[1] = {s->input};
        float* y[1] = {s->output};
        engine_process_block(&s->engine, x, y, n);
    } else if (s->output != nullptr) {
        for (uint32_t i = 0; i < n; ++i) s->output[i] = 0.0f;
    }
    fp_env_restore(fp);
}

const LV2_Descriptor descriptor = {
    .URI = dataLv2PluginUri,
    .instantiate = instantiate,
    .connect_port = connectPort,
    .activate = activate,
    .run = run,
    .deactivate = deactivate,
    .cleanup = cleanup,
    .extension_data = extensionData,
};

}  // namespace

// ------------------------------------------------------------ discovery class

// The one plug-in of this library at index 0.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
