// "clap.thread-check": the host tells which of its threads is calling.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/plugin.h"

namespace clap {

inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
static_assert(sizeof(CLAP_EXT_THREAD_CHECK) == 18);

struct clap_host_thread_check_t {
    // [thread-safe]
    bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);
    // [thread-safe]
    bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_thread_check_t) == 16 && alignof(clap_host_thread_check_t) == 8);
static_assert(offsetof(clap_host_thread_check_t, is_audio_thread) == 8);

}  // namespace clap
