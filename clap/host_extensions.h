// The host's extensions that the plug-ins use, each only when the host
// offers it, and each of its functions only when it is there: a host may
// offer none, or a record with empty slots. Asked for in the plug-in's init,
// never in create_plugin (the host must not be called before init).
#pragma once

#include "clap_abi/latency.h"
#include "clap_abi/log.h"
#include "clap_abi/params.h"
#include "clap_abi/plugin.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"
#include "clap_abi/thread_check.h"

struct HostExtensions {
    const clap::clap_host_t* host = nullptr;  // from create_plugin, never null
    const clap::clap_host_thread_check_t* threadCheck = nullptr;
    const clap::clap_host_log_t* log = nullptr;
    const clap::clap_host_params_t* params = nullptr;
    const clap::clap_host_state_t* state = nullptr;
    const clap::clap_host_latency_t* latency = nullptr;
    const clap::clap_host_tail_t* tail = nullptr;

    // [main-thread] From the plug-in's init.
    void query();

    // [thread-safe] True unless the host says otherwise (a host without
    // thread-check cannot be asked).
    bool onMainThread() const;

    // [main-thread] What the plug-in tells the host, when it can.
    void report(std::int32_t severity, const char* message) const;
    void rescanParams(std::uint32_t flags) const;
    // [audio-thread]
    void tailChanged() const;
};
