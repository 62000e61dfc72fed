// "clap.audio-ports": the plug-in's audio ports. Without it a plug-in has
// none.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static_assert(sizeof(CLAP_EXT_AUDIO_PORTS) == 17);

inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

// Port flags. A main port is at index 0, at most one per direction.
inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 4;
inline constexpr std::uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8;

struct clap_audio_port_info_t {
    clap_id id;  // stable; may equal an id of the other direction
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;  // CLAP_PORT_MONO, ...; null or empty: unspecified
    clap_id in_place_pair;  // the opposite port that may share buffers, or CLAP_INVALID_ID
};
static_assert(sizeof(clap_audio_port_info_t) == 288 && alignof(clap_audio_port_info_t) == 8);
static_assert(offsetof(clap_audio_port_info_t, name) == 4 && offsetof(clap_audio_port_info_t, flags) == 260 &&
              offsetof(clap_audio_port_info_t, channel_count) == 264 &&
              offsetof(clap_audio_port_info_t, port_type) == 272 &&
              offsetof(clap_audio_port_info_t, in_place_pair) == 280);

struct clap_plugin_audio_ports_t {
    // [main-thread]
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);
    // [main-thread] False for an index past the count.
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index, bool is_input, clap_audio_port_info_t* info);
};
static_assert(sizeof(clap_plugin_audio_ports_t) == 16 && alignof(clap_plugin_audio_ports_t) == 8);
static_assert(offsetof(clap_plugin_audio_ports_t, get) == 8);

struct clap_host_audio_ports_t {
    // [main-thread]
    bool(CLAP_ABI* is_rescan_flag_supported)(const clap_host_t* host, std::uint32_t flag);
    // [main-thread] Ports may change only while inactive.
    void(CLAP_ABI* rescan)(const clap_host_t* host, std::uint32_t flags);
};
static_assert(sizeof(clap_host_audio_ports_t) == 16 && alignof(clap_host_audio_ports_t) == 8);
static_assert(offsetof(clap_host_audio_ports_t, rescan) == 8);

}  // namespace clap
