// "clap.tail": how long the output goes on after the input falls silent.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";
static_assert(sizeof(CLAP_EXT_TAIL) == 10);

struct clap_plugin_tail_t {
    // [main-thread, audio-thread] Samples; INT32_MAX or more means infinite.
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};
static_assert(sizeof(clap_plugin_tail_t) == 8);

struct clap_host_tail_t {
    // [audio-thread] The tail changed.
    void(CLAP_ABI* changed)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_tail_t) == 8);

}  // namespace clap
