/*
 * Fetches the host's extension records once in query and calls through them afterwards. host must
 * be set before query; until query runs the records are null, so onMainThread answers true and the
 * notifications do nothing.
 */
#include "clap/host_extensions.h"

using namespace clap;

void HostExtensions::query() {
    // A host without get_extension ends up like one that offers nothing: every record is null.
    auto get = [this](const char* id) -> const void* {
        if (host == nullptr || host->get_extension == nullptr) return nullptr;
        return host->get_extension(host, id);
    };
    // The lookup returns an untyped pointer, so each id must be paired with its own record type.
    threadCheck = static_cast<const clap_host_thread_check_t*>(get(CLAP_EXT_THREAD_CHECK));
    log = static_cast<const clap_host_log_t*>(get(CLAP_EXT_LOG));
    params = static_cast<const clap_host_params_t*>(get(CLAP_EXT_PARAMS));
    state = static_cast<const clap_host_state_t*>(get(CLAP_EXT_STATE));
    latency = static_cast<const clap_host_latency_t*>(get(CLAP_EXT_LATENCY));
    tail = static_cast<const clap_host_tail_t*>(get(CLAP_EXT_TAIL));
}

bool HostExtensions::onMainThread() const {
    if (threadCheck == nullptr || threadCheck->is_main_thread == nullptr) return true;
    return threadCheck->is_main_thread(host);
}

void HostExtensions::report(std::int32_t severity, const char* message) const {
    if (log != nullptr && log->log != nullptr) log->log(host, severity, message);
}

void HostExtensions::rescanParams(std::uint32_t flags) const {
    if (params != nullptr && params->rescan != nullptr) params->rescan(host, flags);
}

void HostExtensions::tailChanged() const {
    if (tail != nullptr && tail->changed != nullptr) tail->changed(host);
}
