// The plug-in's object and its life: creation, init, activation,
// processing state, reset, and the small extensions (audio ports, latency,
// tail) (definitions of ClapPluginOf<K>, clap/plugin_of.h). Processing is
// in plugin_process.h, parameters in plugin_params.h, state in
// plugin_state.h.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>

#include "clap/plugin_of.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"

namespace clap_plugin_detail {

// A call that breaks the format's thread or state rule is refused where it
// can be, and reported to the host's log where the host has one.
inline bool onMainThread(const HostExtensions& host, const char* what) {
    if (host.onMainThread()) return true;
    host.report(clap::CLAP_LOG_HOST_MISBEHAVING, what);
    return false;
}

inline void refuse(const HostExtensions& host, const char* what) { host.report(clap::CLAP_LOG_HOST_MISBEHAVING, what); }

}  // namespace clap_plugin_detail

// ------------------------------------------------------------- the object

template <class K>
const clap::clap_plugin_t* ClapPluginOf<K>::create(const clap::clap_host_t* host) {
    auto* s = new (std::nothrow) Plugin{};
    if (s == nullptr) return nullptr;
    s->plugin = {
        .desc = &K::descriptor(),
        .plugin_data = s,
        .init = init,
        .destroy = destroy,
        .activate = activate,
        .deactivate = deactivate,
        .start_processing = startProcessing,
        .stop_processing = stopProcessing,
        .reset = reset,
        .process = process,
        .get_extension = getExtension,
        .on_main_thread = onMainThread,
    };
    s->host.host = host;
    K::engineInit(&s->engine);
    const ParameterInData* records = K::table().data;
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        s->parameters[k] = static_cast<float>(records[k].defaultValue);
        s->loadedValues[k] = s->parameters[k];
        K::engineSetParameter(&s->engine, records[k].index, s->parameters[k]);
    }
    publish(s, true);
    return &s->plugin;
}

template <class K>
bool ClapPluginOf<K>::init(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s == nullptr) return false;
    s->host.query();
    clap_plugin_detail::onMainThread(s->host, "init called off the main thread");
    return true;
}

template <class K>
void ClapPluginOf<K>::destroy(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s == nullptr) return;
    clap_plugin_detail::onMainThread(s->host, "destroy called off the main thread");
    if (s->active) clap_plugin_detail::refuse(s->host, "destroy called while active");
    std::free(s->mem);
    delete s;
}

// Everything process needs is allocated here. The engine starts settled on
// the values it has been given (through flush or a state load): smoothers
// on their targets, LFOs at their starting phases, memory empty.
template <class K>
bool ClapPluginOf<K>::activate(const clap::clap_plugin_t* plugin, double sampleRate, std::uint32_t, std::uint32_t) {
    Plugin* s = of(plugin);
    if (s == nullptr) return false;
    clap_plugin_detail::onMainThread(s->host, "activate called off the main thread");
    if (s->active) {
        clap_plugin_detail::refuse(s->host, "activate called while active");
        return false;
    }
    float rate = 0.0f;
    if (!engine_accept_sample_rate(sampleRate, &rate)) {
        s->host.report(clap::CLAP_LOG_ERROR, "sample rate refused: it must be positive, finite and at most 1 GHz");
        return false;
    }
    // A loaded value lands under the setting a block would give it.
    const fp_env_state fp = fp_env_flush_denormals();
    adoptLoad(s);
    fp_env_restore(fp);
    K::engineSetSampleRate(&s->engine, rate);
    void* block = std::malloc(K::engineMemReq(&s->engine));
    if (block == nullptr) {
        s->host.report(clap::CLAP_LOG_ERROR, "no memory for the delay line");
        return false;
    }
    s->mem = block;
    K::engineMemSet(&s->engine, block);
    K::engineReset(&s->engine);
    s->sampleRate = rate;
    s->quietRun = UINT64_MAX;  // the memory is empty
    s->active = true;
    publish(s, true);
    return true;
}

template <class K>
void ClapPluginOf<K>::deactivate(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s == nullptr) return;
    clap_plugin_detail::onMainThread(s->host, "deactivate called off the main thread");
    if (!s->active) {
        clap_plugin_detail::refuse(s->host, "deactivate called while inactive");
        return;
    }
    if (s->processing) clap_plugin_detail::refuse(s->host, "deactivate called while processing");
    s->active = false;
    s->processing = false;
    std::free(s->mem);
    s->mem = nullptr;
}

template <class K>
bool ClapPluginOf<K>::startProcessing(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s == nullptr || !s->active || s->processing) return false;
    s->processing = true;
    return true;
}

template <class K>
void ClapPluginOf<K>::stopProcessing(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s != nullptr) s->processing = false;
}

// Memory cleared, LFOs at their starting phases, smoothers on their
// targets; the values stay.
template <class K>
void ClapPluginOf<K>::reset(const clap::clap_plugin_t* plugin) {
    Plugin* s = of(plugin);
    if (s == nullptr || !s->active) return;
    K::engineReset(&s->engine);
    s->quietRun = UINT64_MAX;
    publish(s, true);
}

template <class K>
void ClapPluginOf<K>::onMainThread(const clap::clap_plugin_t*) {}  // never asked for

// ------------------------------------------------------------ audio ports

namespace clap_plugin_detail {

inline std::uint32_t portCount(const clap::clap_plugin_t*, bool) { return 1; }

// Input 0 and output 0, an in-place pair.
template <class K>
bool portGet(const clap::clap_plugin_t*, std::uint32_t index, bool isInput, clap::clap_audio_port_info_t* info) {
    if (index != 0 || info == nullptr) return false;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    std::strcpy(info->name, isInput ? "Input" : "Output");
    info->flags = clap::CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = K::channels;
    info->port_type = K::portType;
    info->in_place_pair = 0;
    return true;
}

inline std::uint32_t latencyGet(const clap::clap_plugin_t*) { return 0; }

template <class K>
std::uint32_t tailGet(const clap::clap_plugin_t* plugin) {
    const ClapPlugin<K>* s = ClapPluginOf<K>::of(plugin);
    return s == nullptr ? 0 : ClapPluginOf<K>::tail(s);
}

}  // namespace clap_plugin_detail

template <class K>
const clap::clap_plugin_audio_ports_t ClapPluginOf<K>::audioPorts = {
    .count = clap_plugin_detail::portCount,
    .get = clap_plugin_detail::portGet<K>,
};

// ------------------------------------------------------- latency and tail

template <class K>
const clap::clap_plugin_latency_t ClapPluginOf<K>::latency = {.get = clap_plugin_detail::latencyGet};

template <class K>
const clap::clap_plugin_tail_t ClapPluginOf<K>::tailExtension = {.get = clap_plugin_detail::tailGet<K>};

template <class K>
const void* ClapPluginOf<K>::getExtension(const clap::clap_plugin_t*, const char* id) {
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, clap::CLAP_EXT_AUDIO_PORTS) == 0) return &audioPorts;
    if (std::strcmp(id, clap::CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp(id, clap::CLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp(id, clap::CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp(id, clap::CLAP_EXT_TAIL) == 0) return &tailExtension;
    return nullptr;
}
