// "clap.state": saving and loading the plug-in's own state.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"
#include "clap_abi/stream.h"

namespace clap {

inline constexpr char CLAP_EXT_STATE[] = "clap.state";
static_assert(sizeof(CLAP_EXT_STATE) == 11);

struct clap_plugin_state_t {
    // [main-thread] Also while the audio thread processes.
    bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    // [main-thread] Also while active and processing. False for a stream
    // that is empty or not a state.
    bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};
static_assert(sizeof(clap_plugin_state_t) == 16 && alignof(clap_plugin_state_t) == 8);
static_assert(offsetof(clap_plugin_state_t, load) == 8);

struct clap_host_state_t {
    // [main-thread] Asks the host to save again.
    void(CLAP_ABI* mark_dirty)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_state_t) == 8);

}  // namespace clap
