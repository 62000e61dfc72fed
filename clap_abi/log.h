// "clap.log": the host's log, for reporting what went wrong.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_LOG[] = "clap.log";
// Eight characters plus the terminating zero, so an id mistyped to another length fails to build.
static_assert(sizeof(CLAP_EXT_LOG) == 9);

// clap_log_severity.
inline constexpr std::int32_t CLAP_LOG_DEBUG = 0;
inline constexpr std::int32_t CLAP_LOG_INFO = 1;
inline constexpr std::int32_t CLAP_LOG_WARNING = 2;
inline constexpr std::int32_t CLAP_LOG_ERROR = 3;
inline constexpr std::int32_t CLAP_LOG_FATAL = 4;
inline constexpr std::int32_t CLAP_LOG_HOST_MISBEHAVING = 5;
inline constexpr std::int32_t CLAP_LOG_PLUGIN_MISBEHAVING = 6;

// Reached through the host's get_extension with CLAP_EXT_LOG, from the plug-in's init onwards;
// that returns null when the host has no log, so test the pointer before calling.
struct clap_host_log_t {
    // [thread-safe]
    void(CLAP_ABI* log)(const clap_host_t* host, std::int32_t severity, const char* msg);
};
static_assert(sizeof(clap_host_log_t) == 8);

}  // namespace clap
