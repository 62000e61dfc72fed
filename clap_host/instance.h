// One plug-in as a host holds it: made by the factory for a host, init,
// its extensions, its life (activate, start, process, stop, deactivate)
// and destroy at the end; and the audio buffers of a block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clap_abi/audio_ports.h"
#include "clap_abi/latency.h"
#include "clap_abi/params.h"
#include "clap_abi/plugin.h"
#include "clap_abi/process.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"
#include "clap_host/library.h"

namespace clap_host {

// 32-bit buffers for any number of ports and channels, each channel its
// own buffer. Every pointer the plug-in sees is a field a test may change
// (null a channel, point one at another) before block() hands it over.
class Buffers {
public:
    Buffers(std::vector<std::uint32_t> inputChannels, std::vector<std::uint32_t> outputChannels,
            std::uint32_t capacity);
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;

    float* in(std::size_t port, std::size_t channel) { return inputSamples[port][channel].data(); }
    float* out(std::size_t port, std::size_t channel) { return outputSamples[port][channel].data(); }
    // Each channel of the main output is the main input's of that number.
    void inPlace() {
        for (std::size_t c = 0; c < outputPointers[0].size() && c < inputPointers[0].size(); ++c)
            outputPointers[0][c] = inputPointers[0][c];
    }

    // The block's record: frames, events, steady time counted on.
    clap::clap_process_t& block(std::uint32_t frames, const clap::clap_input_events_t* in = nullptr,
                                const clap::clap_output_events_t* out = nullptr);

    clap::clap_process_t data{};
    std::vector<clap::clap_audio_buffer_t> inputs, outputs;
    std::vector<std::vector<float*>> inputPointers, outputPointers;

private:
    std::vector<std::vector<std::vector<float>>> inputSamples, outputSamples;
    std::int64_t steadyTime = 0;
};

class Instance {
public:
    // create_plugin and init; null with a reason on failure.
    static std::unique_ptr<Instance> create(const Library& library, const clap::clap_host_t* host, const char* pluginId,
                                            std::string& error);
    // Stops, deactivates and destroys as needed.
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const clap::clap_plugin_t* plugin() const { return p; }
    template <class T>
    const T* extension(const char* id) const {
        return static_cast<const T*>(p->get_extension(p, id));
    }
    const clap::clap_plugin_params_t* params() const { return paramsExt; }
    const clap::clap_plugin_state_t* state() const { return stateExt; }
    const clap::clap_plugin_audio_ports_t* ports() const { return portsExt; }
    const clap::clap_plugin_tail_t* tail() const { return tailExt; }

    bool activate(double sampleRate, std::uint32_t minFrames = 1, std::uint32_t maxFrames = 4096);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    // activate and startProcessing.
    bool start(double sampleRate, std::uint32_t maxFrames = 4096);
    std::int32_t process(const clap::clap_process_t& block) { return p->process(p, &block); }

    // params.flush with in (and out, may be null).
    void flush(const clap::clap_input_events_t* in, const clap::clap_output_events_t* out = nullptr);
    double value(clap::clap_id id) const;
    // The saved state, with at most chunk bytes per write (0: any).
    std::vector<std::uint8_t> save(std::uint64_t chunk = 0) const;
    bool load(const std::vector<std::uint8_t>& bytes, std::uint64_t chunk = 0) const;

    bool active = false;
    bool processing = false;

private:
    Instance() = default;
    const clap::clap_plugin_t* p = nullptr;
    const clap::clap_plugin_params_t* paramsExt = nullptr;
    const clap::clap_plugin_state_t* stateExt = nullptr;
    const clap::clap_plugin_audio_ports_t* portsExt = nullptr;
    const clap::clap_plugin_tail_t* tailExt = nullptr;
};

}  // namespace clap_host
