// The one exported symbol: the data object clap_entry, through which a host
// reaches everything else in the library.
#pragma once

#include "clap_abi/base.h"

namespace clap {

struct clap_plugin_entry_t {
    clap_version_t clap_version;
    // [any thread, never at the same time as any other call into the library]
    // First call, before any other use; quick (hosts call it while scanning).
    // plugin_path names the library file, or (some hosts) its folder. May be
    // called again before deinit: only the first call of a matched run does
    // the work. After false the host calls nothing else, deinit included.
    bool(CLAP_ABI* init)(const char* plugin_path);
    // [any thread, never at the same time as any other call into the library]
    // Matches an init; the library is then as if never initialised.
    void(CLAP_ABI* deinit)(void);
    // [thread-safe] The factory for this id, or null; owned by the library.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
};
static_assert(sizeof(clap_plugin_entry_t) == 40 && alignof(clap_plugin_entry_t) == 8);
static_assert(offsetof(clap_plugin_entry_t, init) == 16 && offsetof(clap_plugin_entry_t, deinit) == 24 &&
              offsetof(clap_plugin_entry_t, get_factory) == 32);

}  // namespace clap
