// The plug-in factory: a table of the library's plug-ins, each a descriptor
// and the function that makes one. A further plug-in is one more row.
#pragma once

#include <cstddef>

#include "clap_abi/factory.h"
#include "clap_abi/plugin.h"

struct ClapPluginKind {
    const clap::clap_plugin_descriptor_t* descriptor;
    // [thread-safe] A new plug-in for host, or null; never calls the host.
    const clap::clap_plugin_t* (*create)(const clap::clap_host_t* host);
};

extern const ClapPluginKind clapPluginKinds[];
extern const std::size_t clapPluginKindCount;

extern const clap::clap_plugin_factory_t clapFactory;
