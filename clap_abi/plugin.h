// The plug-in object a factory makes and the host object it is given.
//
// A plug-in goes: created -> init -> inactive -> activate -> active ->
// start_processing -> processing -> stop_processing -> active -> deactivate
// -> inactive -> destroy.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/factory.h"

namespace clap {

struct clap_process_t;

struct clap_plugin_t {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;  // the plug-in's own
    // [main-thread] Once, after create_plugin; may call the host. False: the
    // host destroys the plug-in.
    bool(CLAP_ABI* init)(const clap_plugin_t* plugin);
    // [main-thread & !active]
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
    // [main-thread & !active] The sample rate is fixed until deactivate; every
    // later frames_count lies in [min_frames_count, max_frames_count].
    // May allocate.
    bool(CLAP_ABI* activate)(const clap_plugin_t* plugin, double sample_rate, std::uint32_t min_frames_count,
                             std::uint32_t max_frames_count);
    // [main-thread & active]
    void(CLAP_ABI* deactivate)(const clap_plugin_t* plugin);
    // [audio-thread & active & !processing]
    bool(CLAP_ABI* start_processing)(const clap_plugin_t* plugin);
    // [audio-thread & active & processing]
    void(CLAP_ABI* stop_processing)(const clap_plugin_t* plugin);
    // [audio-thread & active] Clears buffers and running state; parameter
    // values stay.
    void(CLAP_ABI* reset)(const clap_plugin_t* plugin);
    // [audio-thread & active & processing] Every pointer reached from process
    // is valid only until the call returns. Returns a clap_process_status.
    std::int32_t(CLAP_ABI* process)(const clap_plugin_t* plugin, const clap_process_t* process);
    // [thread-safe] Null for an unknown id; never before init.
    const void*(CLAP_ABI* get_extension)(const clap_plugin_t* plugin, const char* id);
    // [main-thread] After the plug-in's host->request_callback.
    void(CLAP_ABI* on_main_thread)(const clap_plugin_t* plugin);
};
static_assert(sizeof(clap_plugin_t) == 96 && alignof(clap_plugin_t) == 8);
static_assert(offsetof(clap_plugin_t, plugin_data) == 8 && offsetof(clap_plugin_t, init) == 16 &&
              offsetof(clap_plugin_t, destroy) == 24 && offsetof(clap_plugin_t, activate) == 32 &&
              offsetof(clap_plugin_t, deactivate) == 40 && offsetof(clap_plugin_t, start_processing) == 48 &&
              offsetof(clap_plugin_t, stop_processing) == 56 && offsetof(clap_plugin_t, reset) == 64 &&
              offsetof(clap_plugin_t, process) == 72 && offsetof(clap_plugin_t, get_extension) == 80 &&
              offsetof(clap_plugin_t, on_main_thread) == 88);

struct clap_host_t {
    clap_version_t clap_version;
    void* host_data;  // the host's own
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // [thread-safe] Null when the host has no such extension; never before
    // the plug-in's init (so never from create_plugin).
    const void*(CLAP_ABI* get_extension)(const clap_host_t* host, const char* extension_id);
    // [thread-safe] Asks for deactivate and activate, maybe later.
    void(CLAP_ABI* request_restart)(const clap_host_t* host);
    // [thread-safe] Asks to be activated and processed.
    void(CLAP_ABI* request_process)(const clap_host_t* host);
    // [thread-safe] Asks for on_main_thread soon.
    void(CLAP_ABI* request_callback)(const clap_host_t* host);
};
static_assert(sizeof(clap_host_t) == 88 && alignof(clap_host_t) == 8);
static_assert(offsetof(clap_host_t, host_data) == 16 && offsetof(clap_host_t, name) == 24 &&
              offsetof(clap_host_t, vendor) == 32 && offsetof(clap_host_t, url) == 40 &&
              offsetof(clap_host_t, version) == 48 && offsetof(clap_host_t, get_extension) == 56 &&
              offsetof(clap_host_t, request_restart) == 64 && offsetof(clap_host_t, request_process) == 72 &&
              offsetof(clap_host_t, request_callback) == 80);

}  // namespace clap
