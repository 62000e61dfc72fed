// The stereo plug-in's descriptor, and every operation of the plug-in object
// compiled here once for it.
#include "clap/stereo.h"

#include "clap/plugin_life.h"
#include "clap/plugin_params.h"
#include "clap/plugin_process.h"
#include "clap/plugin_state.h"
#include "data/stereo_descriptions.h"

using namespace clap;

namespace {

// "flanger" before anything more general, as for the mono plug-in.
const char* const features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FLANGER,
                                CLAP_PLUGIN_FEATURE_STEREO, nullptr};

}  // namespace

const clap_plugin_descriptor_t stereoDescriptor = {
    .clap_version = CLAP_VERSION,
    .id = dataStereoClapPluginId,
    .name = dataStereoProductName,
    .vendor = dataVendor,
    .url = dataVendorUrl,
    .manual_url = dataVendorUrl,
    .support_url = dataSupportUrl,
    .version = dataProductVersion,
    .description = dataStereoProductDescription,
    .features = features,
};

const clap_plugin_descriptor_t& StereoClap::descriptor() { return stereoDescriptor; }

template struct ClapPluginOf<StereoClap>;

const clap_plugin_t* stereoCreate(const clap_host_t* host) { return ClapPluginOf<StereoClap>::create(host); }
