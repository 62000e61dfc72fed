// "clap.params": the plug-in's parameters, and the host's side of them.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/events.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";
static_assert(sizeof(CLAP_EXT_PARAMS) == 12);

// clap_param_info_flags.
inline constexpr std::uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;
inline constexpr std::uint32_t CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr std::uint32_t CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr std::uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr std::uint32_t CLAP_PARAM_IS_BYPASS = 1u << 4;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14;
inline constexpr std::uint32_t CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr std::uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;

// A parameter's description. The range is finite and holds the default;
// name and module are UTF-8 within their fields.
struct clap_param_info_t {
    clap_id id;  // stable for ever
    std::uint32_t flags;
    void* cookie;  // handed back in events (or null); may be null
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];  // '/'-separated, may be empty
    double min_value;
    double max_value;
    double default_value;
};
static_assert(sizeof(clap_param_info_t) == 1320 && alignof(clap_param_info_t) == 8);
static_assert(offsetof(clap_param_info_t, flags) == 4 && offsetof(clap_param_info_t, cookie) == 8 &&
              offsetof(clap_param_info_t, name) == 16 && offsetof(clap_param_info_t, module) == 272 &&
              offsetof(clap_param_info_t, min_value) == 1296 && offsetof(clap_param_info_t, max_value) == 1304 &&
              offsetof(clap_param_info_t, default_value) == 1312);

struct clap_plugin_params_t {
    // [main-thread]
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    // [main-thread] False for an index past the count.
    bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, std::uint32_t param_index, clap_param_info_t* param_info);
    // [main-thread] Also while the audio thread processes.
    bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // [main-thread] A zero-terminated UTF-8 text within out_buffer_capacity bytes.
    bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                                  std::uint32_t out_buffer_capacity);
    // [main-thread]
    bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                  double* out_value);
    // [active ? audio-thread : main-thread] Applies in's events outside
    // process, never at the same time as process. out may be null.
    void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
};
static_assert(sizeof(clap_plugin_params_t) == 48 && alignof(clap_plugin_params_t) == 8);
static_assert(offsetof(clap_plugin_params_t, get_info) == 8 && offsetof(clap_plugin_params_t, get_value) == 16 &&
              offsetof(clap_plugin_params_t, value_to_text) == 24 &&
              offsetof(clap_plugin_params_t, text_to_value) == 32 && offsetof(clap_plugin_params_t, flush) == 40);

// clap_param_rescan_flags.
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;  // only while inactive

// clap_param_clear_flags.
inline constexpr std::uint32_t CLAP_PARAM_CLEAR_ALL = 1u << 0;
inline constexpr std::uint32_t CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1;
inline constexpr std::uint32_t CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2;

struct clap_host_params_t {
    // [main-thread]
    void(CLAP_ABI* rescan)(const clap_host_t* host, std::uint32_t flags);
    // [main-thread]
    void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, std::uint32_t flags);
    // [thread-safe & !audio-thread] Asks for a process or flush soon.
    void(CLAP_ABI* request_flush)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_params_t) == 24 && alignof(clap_host_params_t) == 8);
static_assert(offsetof(clap_host_params_t, clear) == 8 && offsetof(clap_host_params_t, request_flush) == 16);

}  // namespace clap
