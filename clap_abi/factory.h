// The plug-in factory and the descriptor of each plug-in it makes.
#pragma once

#include "clap_abi/base.h"

namespace clap {

struct clap_host_t;
struct clap_plugin_t;

// Every string is UTF-8; id and name are required and not empty, the others
// may be empty. features ends with a null pointer.
struct clap_plugin_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;
};
static_assert(sizeof(clap_plugin_descriptor_t) == 88 && alignof(clap_plugin_descriptor_t) == 8);
static_assert(offsetof(clap_plugin_descriptor_t, id) == 16 && offsetof(clap_plugin_descriptor_t, name) == 24 &&
              offsetof(clap_plugin_descriptor_t, vendor) == 32 && offsetof(clap_plugin_descriptor_t, url) == 40 &&
              offsetof(clap_plugin_descriptor_t, manual_url) == 48 &&
              offsetof(clap_plugin_descriptor_t, support_url) == 56 &&
              offsetof(clap_plugin_descriptor_t, version) == 64 &&
              offsetof(clap_plugin_descriptor_t, description) == 72 &&
              offsetof(clap_plugin_descriptor_t, features) == 80);

inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";
static_assert(sizeof(CLAP_PLUGIN_FACTORY_ID) == 20);

struct clap_plugin_factory_t {
    // [thread-safe]
    std::uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory_t* factory);
    // [thread-safe] Null for an index past the count; valid until deinit.
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory_t* factory,
                                                                     std::uint32_t index);
    // [thread-safe] Null for an unknown id. host stays valid until after the
    // plug-in's destroy; the plug-in must not call it from here.
    const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                                  const char* plugin_id);
};
static_assert(sizeof(clap_plugin_factory_t) == 24 && alignof(clap_plugin_factory_t) == 8);
static_assert(offsetof(clap_plugin_factory_t, get_plugin_descriptor) == 8 &&
              offsetof(clap_plugin_factory_t, create_plugin) == 16);

// Feature strings.
inline constexpr char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
inline constexpr char CLAP_PLUGIN_FEATURE_FLANGER[] = "flanger";
inline constexpr char CLAP_PLUGIN_FEATURE_MONO[] = "mono";
inline constexpr char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

}  // namespace clap
