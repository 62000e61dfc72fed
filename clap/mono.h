// The mono flanger as a CLAP plug-in: the VST 3 module's engine, parameters,
// mapping and 12-byte state behind CLAP's plug-in object.
//
// Who owns what. The engine, its memory and `parameters` belong to one
// thread at a time: the main thread while the plug-in is inactive, the
// audio thread while it is active (process, reset, and params.flush, which
// the host never runs beside process). The main thread meets that owner in
// two snapshots, neither of which makes the owner wait:
//   published  the owner's values, with the number of the last state load
//              it took, for get_value, save and the tail;
//   loaded     a state load's values and its number, taken by the owner at
//              its next block, flush or activation.
// A load the owner has not taken yet is what the main thread reports.
//
// Names: mono is the mono CLAP plug-in's operations, MonoPlugin its object.
#pragma once

#include <atomic>
#include <cstdint>

#include "clap/host_extensions.h"
#include "clap/snapshot.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/factory.h"
#include "clap_abi/plugin.h"
#include "clap_abi/process.h"
#include "data/parameters.h"
#include "dsp/engine.h"

struct MonoPlugin {
    clap::clap_plugin_t plugin;  // handed to the host; plugin_data points back here
    HostExtensions host;

    // The owner's (see above).
    ::engine engine;
    void* mem = nullptr;               // delay memory, from activate to deactivate
    float sampleRate = 44100.0f;       // of the last activation
    float parameters[parameterCount];  // plain values the engine has, by record
    std::uint32_t adoptedLoad = 0;     // number of the last load taken
    bool unpublished = false;          // parameters changed since the last publish
    std::uint64_t quietRun = 0;        // input samples of silence since the last sound
    float feedbackBound = 0.0f;        // the feedback gain bound tailSamples is for
    std::uint32_t tailSamples = 0;

    // The main thread's; the audio thread reads them only after the host
    // has started it (after activate) and never while they change.
    bool active = false;
    bool processing = false;

    // Shared (see above). Words: the three values' bits, then a load number.
    Snapshot<parameterCount + 1> published;
    Snapshot<parameterCount + 1> loaded;
    std::atomic<std::uint32_t> loads{0};           // loads made (main thread's count)
    std::atomic<std::uint32_t> loadsTaken{0};      // the owner's adoptedLoad, for the tail
    std::atomic<std::uint32_t> publishedBound{0};  // the owner's feedback gain bound, a float's bits
    std::atomic<std::uint32_t> loadedBound{0};     // the bound after the last load
    float loadedValues[parameterCount];            // the main thread's copy of the last load
};

// The mono plug-in's place in the factory.
extern const clap::clap_plugin_descriptor_t monoDescriptor;
const clap::clap_plugin_t* monoCreate(const clap::clap_host_t* host);

inline MonoPlugin* monoOf(const clap::clap_plugin_t* p) {
    return p == nullptr ? nullptr : static_cast<MonoPlugin*>(p->plugin_data);
}

// Owner side (mono_process.cpp).
// Takes a state load the main thread made, if it can get it whole now.
void monoAdoptLoad(MonoPlugin* s);
// Applies a normalized value to the record with CLAP id `id` (ids are the
// records' positions); unknown ids and NaN change nothing.
void monoApply(MonoPlugin* s, clap::clap_id id, double value);
// Publishes the values and the feedback gain bound if they changed (or
// `always`); true when the tail that goes with them changed.
bool monoPublish(MonoPlugin* s, bool always);
std::int32_t monoProcess(const clap::clap_plugin_t* plugin, const clap::clap_process_t* process);
void monoFlush(const clap::clap_plugin_t* plugin, const clap::clap_input_events_t* in,
               const clap::clap_output_events_t* out);

// Main-thread side: the values as the host should see them (a pending load
// first), and the tail that goes with them.
void monoCurrentValues(const MonoPlugin* s, float values[parameterCount]);
std::uint32_t monoTail(const MonoPlugin* s);

// The extensions (mono_params.cpp, mono_state.cpp).
extern const clap::clap_plugin_params_t monoParams;
extern const clap::clap_plugin_state_t monoState;
