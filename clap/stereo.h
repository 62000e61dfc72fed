// The stereo flanger as a CLAP plug-in: the stereo VST 3 module's engine,
// seven parameters (ids 0 to 6 in table order, as the mono CLAP plug-in
// numbers its three), mapping and versioned state behind the plug-in
// object of clap/plugin_of.h, on one stereo port each way. Bypass is CLAP's
// bypass parameter: the host's switch crossfades as the VST 3 one does.
#pragma once

#include "clap/plugin_of.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/factory.h"
#include "data/products.h"

struct StereoClap : StereoFlanger {
    static constexpr std::uint32_t channels = 2;
    static constexpr const char* portType = clap::CLAP_PORT_STEREO;
    static clap::clap_id idAt(std::size_t position) { return static_cast<clap::clap_id>(position); }
    static int positionOf(clap::clap_id id) { return id < parameterCount ? static_cast<int>(id) : -1; }
    static const clap::clap_plugin_descriptor_t& descriptor();
};

// The stereo plug-in's place in the factory.
extern const clap::clap_plugin_descriptor_t stereoDescriptor;
const clap::clap_plugin_t* stereoCreate(const clap::clap_host_t* host);
