// The mono plug-in's descriptor, and every operation of the plug-in object
// compiled here once for it.
#include "clap/mono.h"

#include "clap/plugin_life.h"
#include "clap/plugin_params.h"
#include "clap/plugin_process.h"
#include "clap/plugin_state.h"
#include "data/descriptions.h"

using namespace clap;

namespace {

// Carla files a plug-in under the first feature it knows, so "flanger"
// comes before anything more general it might learn.
const char* const features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FLANGER, CLAP_PLUGIN_FEATURE_MONO,
                                nullptr};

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

const clap_plugin_descriptor_t& MonoClap::descriptor() { return monoDescriptor; }

template struct ClapPluginOf<MonoClap>;

const clap_plugin_t* monoCreate(const clap_host_t* host) { return ClapPluginOf<MonoClap>::create(host); }
