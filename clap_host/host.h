// The host object a plug-in is created with: clap_host_t and the host
// extensions a test chooses to offer (all, none, or records whose every
// slot is empty), with counts of what the plug-in called.
//
// The thread that makes the Host is its main thread; is_audio_thread
// answers true on any other thread, or only on the one a test names.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clap_abi/latency.h"
#include "clap_abi/log.h"
#include "clap_abi/params.h"
#include "clap_abi/plugin.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"
#include "clap_abi/thread_check.h"

namespace clap_host {

struct Offers {
    bool threadCheck = true;
    bool log = true;
    bool params = true;
    bool state = true;
    bool latency = true;
    bool tail = true;
    bool emptySlots = false;  // offered, but every function pointer null

    static Offers all() { return {}; }
    static Offers none() { return {false, false, false, false, false, false, false}; }
    static Offers hollow() { return {true, true, true, true, true, true, true}; }
};

class Host {
public:
    explicit Host(Offers offers = Offers::all(), clap::clap_version_t version = clap::CLAP_VERSION);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const clap::clap_host_t* host() const { return &record; }

    // Where thread-check says the audio thread is; default: any thread but
    // the main one.
    void setAudioThread(std::thread::id id) { audioThread = id; }

    std::atomic<int> extensionQueries{0};
    std::atomic<int> rescans{0};
    std::atomic<std::uint32_t> rescanFlags{0};  // of every rescan, or'ed
    std::atomic<int> tailChanges{0};
    std::atomic<int> requests{0};  // restart, process, callback, flush
    // A [main-thread] host function came from another thread.
    std::atomic<int> wrongThread{0};

    std::vector<std::string> logged() const;

private:
    static Host* of(const clap::clap_host_t* h) { return static_cast<Host*>(h->host_data); }
    static const void* CLAP_ABI getExtension(const clap::clap_host_t* h, const char* id);
    static void CLAP_ABI request(const clap::clap_host_t* h);
    static bool CLAP_ABI isMainThread(const clap::clap_host_t* h);
    static bool CLAP_ABI isAudioThread(const clap::clap_host_t* h);
    static void CLAP_ABI log(const clap::clap_host_t* h, std::int32_t severity, const char* message);
    static void CLAP_ABI rescan(const clap::clap_host_t* h, std::uint32_t flags);
    static void CLAP_ABI clear(const clap::clap_host_t* h, clap::clap_id, std::uint32_t);
    static void CLAP_ABI requestFlush(const clap::clap_host_t* h);
    static void CLAP_ABI markDirty(const clap::clap_host_t* h);
    static void CLAP_ABI latencyChanged(const clap::clap_host_t* h);
    static void CLAP_ABI tailChanged(const clap::clap_host_t* h);
    void onMain();

    Offers offers;
    clap::clap_host_t record;
    clap::clap_host_thread_check_t threadCheck;
    clap::clap_host_log_t logExt;
    clap::clap_host_params_t params;
    clap::clap_host_state_t state;
    clap::clap_host_latency_t latency;
    clap::clap_host_tail_t tail;
    std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id audioThread{};
    mutable std::mutex logLock;
    std::vector<std::string> messages;
};

}  // namespace clap_host
