// The mono flanger as a CLAP plug-in: the VST 3 module's engine, parameters,
// mapping and 12-byte state behind the plug-in object of clap/plugin_of.h.
// Its CLAP ids 0, 1, 2 are the records' positions (Rate, Amount, Feedback).
//
// Names: MonoClap is the mono CLAP plug-in's kind (clap/plugin_of.h).
#pragma once

#include "clap/plugin_of.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/factory.h"
#include "data/products.h"

struct MonoClap : MonoFlanger {
    static constexpr std::uint32_t channels = 1;
    static constexpr const char* portType = clap::CLAP_PORT_MONO;
    static clap::clap_id idAt(std::size_t position) { return static_cast<clap::clap_id>(position); }
    static int positionOf(clap::clap_id id) { return id < parameterCount ? static_cast<int>(id) : -1; }
    static const clap::clap_plugin_descriptor_t& descriptor();
};

// The mono plug-in's place in the factory.
extern const clap::clap_plugin_descriptor_t monoDescriptor;
const clap::clap_plugin_t* monoCreate(const clap::clap_host_t* host);
