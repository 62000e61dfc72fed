// "clap.latency": the plug-in's latency in samples.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";
static_assert(sizeof(CLAP_EXT_LATENCY) == 13);

struct clap_plugin_latency_t {
    // [main-thread & (being-activated | active)]
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};
static_assert(sizeof(clap_plugin_latency_t) == 8);

struct clap_host_latency_t {
    // [main-thread & being-activated] The latency changed.
    void(CLAP_ABI* changed)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_latency_t) == 8);

}  // namespace clap
