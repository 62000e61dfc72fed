// One CLAP plug-in object for both products, the mono flanger (clap/mono.h)
// and the stereo one (clap/stereo.h): the same life, events, parameters,
// state and tail over another engine, parameter table, state format and
// port width, as the VST 3 processor is one template over two objects.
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
// A product is a kind K with, as static members:
//   Engine, parameterCount, channels (per port), portType, table() (the
//   ParameterTable), idAt(position) and positionOf(id) (the CLAP ids),
//   stateSize, stateEncode, stateDecode, descriptor()
//   engineInit, engineSetSampleRate, engineMemReq, engineMemSet,
//   engineReset, engineSetParameter, engineFeedbackReach, engineProcess
//   (one stretch of a block through the format's block rule).
// Element k of `parameters` and of every value array is record k of the
// table; a CLAP parameter's index is its position in the table's info.
//
// Names: ClapPlugin<K> is a product's CLAP object, ClapPluginOf<K> its
// operations, K the product's kind (MonoClap, StereoClap).
#pragma once

#include <atomic>
#include <cstdint>

#include "clap/host_extensions.h"
#include "clap/snapshot.h"
#include "clap_abi/audio_ports.h"
#include "clap_abi/latency.h"
#include "clap_abi/params.h"
#include "clap_abi/plugin.h"
#include "clap_abi/process.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"

template <class K>
struct ClapPlugin {
    static constexpr std::size_t words = K::parameterCount + 1;  // a snapshot: the values' bits, a load number

    clap::clap_plugin_t plugin;  // handed to the host; plugin_data points back here
    HostExtensions host;

    // The owner's (see above).
    typename K::Engine engine;
    void* mem = nullptr;                  // delay memory, from activate to deactivate
    float sampleRate = 44100.0f;          // of the last activation
    float parameters[K::parameterCount];  // plain values the engine has, by record
    std::uint32_t adoptedLoad = 0;        // number of the last load taken
    bool unpublished = false;             // parameters changed since the last publish
    std::uint64_t quietRun = 0;           // input samples of silence since the last sound
    float feedbackBound = 0.0f;           // the feedback gain bound tailSamples is for
    std::uint32_t tailSamples = 0;

    // The main thread's; the audio thread reads them only after the host
    // has started it (after activate) and never while they change.
    bool active = false;
    bool processing = false;

    // Shared (see above).
    Snapshot<words> published;
    Snapshot<words> loaded;
    std::atomic<std::uint32_t> loads{0};           // loads made (main thread's count)
    std::atomic<std::uint32_t> loadsTaken{0};      // the owner's adoptedLoad, for the tail
    std::atomic<std::uint32_t> publishedBound{0};  // the owner's feedback gain bound, a float's bits
    std::atomic<std::uint32_t> loadedBound{0};     // the bound after the last load
    float loadedValues[K::parameterCount];         // the main thread's copy of the last load
};

// The operations, defined in clap/plugin_life.h, plugin_process.h,
// plugin_params.h and plugin_state.h; each product instantiates them once,
// in its own file.
template <class K>
struct ClapPluginOf {
    using Plugin = ClapPlugin<K>;
    static Plugin* of(const clap::clap_plugin_t* p) {
        return p == nullptr ? nullptr : static_cast<Plugin*>(p->plugin_data);
    }

    // [thread-safe] A new plug-in for host, or null; calls nothing of the
    // host's: that waits for init.
    static const clap::clap_plugin_t* create(const clap::clap_host_t* host);

    // clap_plugin_t (plugin_life.h).
    static bool init(const clap::clap_plugin_t* plugin);
    static void destroy(const clap::clap_plugin_t* plugin);
    static bool activate(const clap::clap_plugin_t* plugin, double sampleRate, std::uint32_t, std::uint32_t);
    static void deactivate(const clap::clap_plugin_t* plugin);
    static bool startProcessing(const clap::clap_plugin_t* plugin);
    static void stopProcessing(const clap::clap_plugin_t* plugin);
    static void reset(const clap::clap_plugin_t* plugin);
    static const void* getExtension(const clap::clap_plugin_t* plugin, const char* id);
    static void onMainThread(const clap::clap_plugin_t* plugin);

    // The owner's side (plugin_process.h).
    static std::int32_t process(const clap::clap_plugin_t* plugin, const clap::clap_process_t* process);
    static void flush(const clap::clap_plugin_t* plugin, const clap::clap_input_events_t* in,
                      const clap::clap_output_events_t* out);
    // Takes a state load the main thread made, if it can get it whole now.
    static void adoptLoad(Plugin* s);
    // Applies a normalized value to the parameter with CLAP id `id`; unknown
    // ids and NaN change nothing.
    static void apply(Plugin* s, clap::clap_id id, double value);
    // Publishes the values and the feedback reach if they changed (or
    // `always`); true when the tail that goes with them changed.
    static bool publish(Plugin* s, bool always);

    // The main thread's side: the values as the host should see them (a
    // pending load first), and the tail that goes with them.
    static void currentValues(const Plugin* s, float values[K::parameterCount]);
    static std::uint32_t tail(const Plugin* s);

    // The extensions.
    static const clap::clap_plugin_audio_ports_t audioPorts;
    static const clap::clap_plugin_latency_t latency;
    static const clap::clap_plugin_tail_t tailExtension;
    static const clap::clap_plugin_params_t params;
    static const clap::clap_plugin_state_t state;
};
