// The mono plug-in's descriptor, its object and its life: creation, init,
// activation, processing state, reset, and the small extensions (audio
// ports, latency, tail). Processing is in mono_process.cpp, parameters in
// mono_params.cpp, state in mono_state.cpp.
#include <cstdlib>
#include <cstring>
#include <new>

#include "clap/mono.h"
#include "clap_abi/latency.h"
#include "clap_abi/params.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"
#include "data/descriptions.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"

using namespace clap;

namespace {

// Carla files a plug-in under the first feature it knows, so "flanger"
// comes before anything more general it might learn.
const char* const features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FLANGER, CLAP_PLUGIN_FEATURE_MONO,
                                nullptr};

// A call that breaks the format's thread or state rule is refused where it
// can be, and reported to the host's log where the host has one.
bool onMainThread(const MonoPlugin* s, const char* what) {
    if (s->host.onMainThread()) return true;
    s->host.report(CLAP_LOG_HOST_MISBEHAVING, what);
    return false;
}

void refuse(const MonoPlugin* s, const char* what) { s->host.report(CLAP_LOG_HOST_MISBEHAVING, what); }

// ------------------------------------------------------------- the object

bool init(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr) return false;
    s->host.query();
    onMainThread(s, "init called off the main thread");
    return true;
}

void destroy(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr) return;
    onMainThread(s, "destroy called off the main thread");
    if (s->active) refuse(s, "destroy called while active");
    std::free(s->mem);
    delete s;
}

// Everything process needs is allocated here. The engine starts settled on
// the values it has been given (through flush or a state load): smoothers
// on their targets, LFO at phase 0, memory empty.
bool activate(const clap_plugin_t* plugin, double sampleRate, std::uint32_t, std::uint32_t) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr) return false;
    onMainThread(s, "activate called off the main thread");
    if (s->active) {
        refuse(s, "activate called while active");
        return false;
    }
    float rate = 0.0f;
    if (!engine_accept_sample_rate(sampleRate, &rate)) {
        s->host.report(CLAP_LOG_ERROR, "sample rate refused: it must be positive, finite and at most 1 GHz");
        return false;
    }
    // A loaded value lands under the setting a block would give it.
    const fp_env_state fp = fp_env_flush_denormals();
    monoAdoptLoad(s);
    fp_env_restore(fp);
    engine_set_sample_rate(&s->engine, rate);
    void* block = std::malloc(engine_mem_req(&s->engine));
    if (block == nullptr) {
        s->host.report(CLAP_LOG_ERROR, "no memory for the delay line");
        return false;
    }
    s->mem = block;
    engine_mem_set(&s->engine, block);
    engine_reset(&s->engine);
    s->sampleRate = rate;
    s->quietRun = UINT64_MAX;  // the memory is empty
    s->active = true;
    monoPublish(s, true);
    return true;
}

void deactivate(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr) return;
    onMainThread(s, "deactivate called off the main thread");
    if (!s->active) {
        refuse(s, "deactivate called while inactive");
        return;
    }
    if (s->processing) refuse(s, "deactivate called while processing");
    s->active = false;
    s->processing = false;
    std::free(s->mem);
    s->mem = nullptr;
}

bool startProcessing(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || !s->active || s->processing) return false;
    s->processing = true;
    return true;
}

void stopProcessing(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s != nullptr) s->processing = false;
}

// Memory cleared, LFO at phase 0, smoothers on their targets; the values
// stay.
void reset(const clap_plugin_t* plugin) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || !s->active) return;
    engine_reset(&s->engine);
    s->quietRun = UINT64_MAX;
    monoPublish(s, true);
}

void onMainThreadCallback(const clap_plugin_t*) {}  // never asked for

// ------------------------------------------------------------ audio ports

std::uint32_t portCount(const clap_plugin_t*, bool) { return 1; }

// Input 0 and output 0, an in-place pair.
bool portGet(const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
    if (index != 0 || info == nullptr) return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    std::strcpy(info->name, isInput ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 1;
    info->port_type = CLAP_PORT_MONO;
    info->in_place_pair = 0;
    return true;
}

const clap_plugin_audio_ports_t audioPorts = {.count = portCount, .get = portGet};

// ------------------------------------------------------- latency and tail

std::uint32_t latencyGet(const clap_plugin_t*) { return 0; }
const clap_plugin_latency_t latency = {.get = latencyGet};

std::uint32_t tailGet(const clap_plugin_t* plugin) {
    const MonoPlugin* s = monoOf(plugin);
    return s == nullptr ? 0 : monoTail(s);
}
const clap_plugin_tail_t tail = {.get = tailGet};

const void* getExtension(const clap_plugin_t*, const char* id) {
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &audioPorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &monoParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &monoState;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp(id, CLAP_EXT_TAIL) == 0) return &tail;
    return nullptr;
}

}  // namespace

const clap_plugin_descriptor_t monoDescriptor = {
    .clap_version = CLAP_VERSION,
    .id = dataClapPluginId,
    .name = dataProductName,
    .vendor = dataVendor,
    .url = dataVendorUrl,
    .manual_url = dataVendorUrl,
    .support_url = dataSupportUrl,
    .version = dataProductVersion,
    .description = dataProductDescription,
    .features = features,
};

// Calls nothing of the host's: that waits for init.
const clap_plugin_t* monoCreate(const clap_host_t* host) {
    auto* s = new (std::nothrow) MonoPlugin{};
    if (s == nullptr) return nullptr;
    s->plugin = {
        .desc = &monoDescriptor,
        .plugin_data = s,
        .init = init,
        .destroy = destroy,
        .activate = activate,
        .deactivate = deactivate,
        .start_processing = startProcessing,
        .stop_processing = stopProcessing,
        .reset = reset,
        .process = monoProcess,
        .get_extension = getExtension,
        .on_main_thread = onMainThreadCallback,
    };
    s->host.host = host;
    engine_init(&s->engine);
    for (std::size_t k = 0; k < parameterCount; ++k) {
        s->parameters[k] = static_cast<float>(parameterInData[k].defaultValue);
        s->loadedValues[k] = s->parameters[k];
        engine_set_parameter(&s->engine, parameterInData[k].index, s->parameters[k]);
    }
    monoPublish(s, true);
    return &s->plugin;
}
