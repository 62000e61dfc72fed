/*
 * Answers a host's questions about the library's plug-ins from one table. The host counts the
 * rows, reads descriptors by index and passes a descriptor's id back to createPlugin, which calls
 * that row's function.
 */
#include "clap/factory.h"

#include <cstring>

#include "clap/mono.h"
#include "clap/stereo.h"

using namespace clap;

// Row order is the index order hosts see: 0 is mono, 1 is stereo, and 2 already gives a null
// descriptor.
const ClapPluginKind clapPluginKinds[] = {
    {&monoDescriptor, monoCreate},
    {&stereoDescriptor, stereoCreate},
};
const std::size_t clapPluginKindCount = sizeof clapPluginKinds / sizeof clapPluginKinds[0];

namespace {

std::uint32_t getPluginCount(const clap_plugin_factory_t*) { return static_cast<std::uint32_t>(clapPluginKindCount); }

const clap_plugin_descriptor_t* getPluginDescriptor(const clap_plugin_factory_t*, std::uint32_t index) {
    return index < clapPluginKindCount ? clapPluginKinds[index].descriptor : nullptr;
}

// Null for an unknown id (compared whole), a missing host, or a host of a
// version this library cannot speak to.
const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
    if (host == nullptr || id == nullptr || !clap_version_is_compatible(host->clap_version)) return nullptr;
    for (std::size_t i = 0; i < clapPluginKindCount; ++i) {
        // The row's create may itself return null, which is passed on to the host.
        if (std::strcmp(id, clapPluginKinds[i].descriptor->id) == 0) return clapPluginKinds[i].create(host);
    }
    return nullptr;
}

}  // namespace

const clap_plugin_factory_t clapFactory = {
    .get_plugin_count = getPluginCount,
    .get_plugin_descriptor = getPluginDescriptor,
    .create_plugin = createPlugin,
};
