/*
 * Lays out audio blocks and drives one plug-in from creation to destruction. Buffers chains
 * samples to channel pointers to port records, and block() renews the port records on each call.
 * Instance tracks the plug-in's stage in active and processing, which its destructor reads to undo
 * just what is still open. State passes through in-memory streams made for a single save or load.
 */
#include "clap_host/instance.h"

#include "clap_host/streams.h"

using namespace clap;

namespace clap_host {

Buffers::Buffers(std::vector<std::uint32_t> inputChannels, std::vector<std::uint32_t> outputChannels,
                 std::uint32_t capacity) {
    auto make = [capacity](const std::vector<std::uint32_t>& channels, auto& samples, auto& pointers, auto& ports) {
        samples.resize(channels.size());
        pointers.resize(channels.size());
        ports.resize(channels.size());
        for (std::size_t b = 0; b < channels.size(); ++b) {
            samples[b].assign(channels[b], std::vector<float>(capacity, 0.0f));
            // Pointers are taken after all channels of the port exist. The sample vectors are not
            // resized later, so the pointers stay good.
            for (auto& ch : samples[b]) pointers[b].push_back(ch.data());
        }
    };
    make(inputChannels, inputSamples, inputPointers, inputs);
    make(outputChannels, outputSamples, outputPointers, outputs);
}

// frames must fit the capacity given to the constructor. The result is the data member itself, so
// the next call overwrites it.
clap_process_t& Buffers::block(std::uint32_t frames, const clap_input_events_t* in, const clap_output_events_t* out) {
    auto fill = [](std::vector<clap_audio_buffer_t>& ports, std::vector<std::vector<float*>>& pointers) {
        for (std::size_t b = 0; b < ports.size(); ++b) {
            // Port records are rebuilt from the pointer tables here: edits to the tables before
            // block() count, while edits to the records must come after it.
            ports[b].data32 = pointers[b].empty() ? nullptr : pointers[b].data();
            ports[b].data64 = nullptr;
            ports[b].channel_count = static_cast<std::uint32_t>(pointers[b].size());
            ports[b].latency = 0;
            ports[b].constant_mask = 0;
        }
    };
    fill(inputs, inputPointers);
    fill(outputs, outputPointers);
    data = {
        .steady_time = steadyTime,
        .frames_count = frames,
        .transport = nullptr,
        .audio_inputs = inputs.empty() ? nullptr : inputs.data(),
        .audio_outputs = outputs.empty() ? nullptr : outputs.data(),
        .audio_inputs_count = static_cast<std::uint32_t>(inputs.size()),
        .audio_outputs_count = static_cast<std::uint32_t>(outputs.size()),
        .in_events = in,
        .out_events = out,
    };
    // steady_time is the block's start: two blocks of 64 frames carry 0 and 64.
    steadyTime += frames;
    return data;
}

std::unique_ptr<Instance> Instance::create(const Library& library, const clap_host_t* host, const char* pluginId,
                                           std::string& error) {
    // make_unique could not reach the private constructor.
    std::unique_ptr<Instance> i(new Instance());
    const clap_plugin_factory_t* f = library.factory();
    i->p = f->create_plugin(f, host, pluginId);
    if (i->p == nullptr) {
        error = std::string("create_plugin refused ") + pluginId;
        return nullptr;
    }
    if (!i->p->init(i->p)) {
        error = "init returned false";
        i->p->destroy(i->p);
        // Cleared so that the destructor does not destroy the plug-in a second time.
        i->p = nullptr;
        return nullptr;
    }
    // Asked for after init has succeeded. An extension the plug-in lacks stays null, and flush,
    // value, save and load each need theirs present.
    i->paramsExt = i->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    i->stateExt = i->extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    i->portsExt = i->extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    i->tailExt = i->extension<clap_plugin_tail_t>(CLAP_EXT_TAIL);
    return i;
}

Instance::~Instance() {
    if (p == nullptr) return;
    if (processing) p->stop_processing(p);
    if (active) p->deactivate(p);
    p->destroy(p);
}

bool Instance::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    // Keeps the plug-in's answer, so a refused activation is not followed by a deactivate in the
    // destructor.
    active = p->activate(p, sampleRate, minFrames, maxFrames);
    return active;
}

void Instance::deactivate() {
    if (processing) stopProcessing();
    p->deactivate(p);
    active = false;
}

bool Instance::startProcessing() {
    processing = p->start_processing(p);
    return processing;
}

void Instance::stopProcessing() {
    p->stop_processing(p);
    processing = false;
}

bool Instance::start(double sampleRate, std::uint32_t maxFrames) {
    // A failed activation skips the second call. If only start_processing fails, the plug-in stays
    // active until deactivate or the destructor.
    return activate(sampleRate, 1, maxFrames) && startProcessing();
}

void Instance::flush(const clap_input_events_t* in, const clap_output_events_t* out) { paramsExt->flush(p, in, out); }

double Instance::value(clap_id id) const {
    double v = -1.0;
    // -1 also stands for a refused id, so it is ambiguous for a parameter that can hold -1.
    return paramsExt->get_value(p, id, &v) ? v : -1.0;
}

std::vector<std::uint8_t> Instance::save(std::uint64_t chunk) const {
    OutStream s(chunk);
    // A failed save drops whatever bytes were already written.
    if (!stateExt->save(p, s.stream())) return {};
    return s.bytes;
}

bool Instance::load(const std::vector<std::uint8_t>& bytes, std::uint64_t chunk) const {
    // The stream holds its own copy and starts at byte 0, so the same bytes can be loaded
    // repeatedly.
    InStream s(bytes, chunk);
    return stateExt->load(p, s.stream());
}

}  // namespace clap_host
