/*
 * Lays out once, in the constructor, the pointers a module follows from buses to channel tables to
 * samples; block then changes just the sample count and the parameter changes. Those pointers lead
 * into vectors this object owns, so it has to outlive the process call.
 */
#include "host/process_data.h"

using namespace vst3;

namespace host {

namespace {
void makeBuses(const std::vector<int32>& counts, int32 capacity, std::vector<std::vector<std::vector<float>>>& samples,
               std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& buses) {
    samples.resize(counts.size());
    pointers.resize(counts.size());
    buses.resize(counts.size());
    for (std::size_t b = 0; b < counts.size(); ++b) {
        for (int32 c = 0; c < counts[b]; ++c) samples[b].emplace_back(static_cast<std::size_t>(capacity), 0.0f);
        for (auto& ch : samples[b]) pointers[b].push_back(ch.data());
        buses[b].numChannels = counts[b];
        buses[b].silenceFlags = 0;
        // Taken once the table is complete, since a push_back could move it. A bus without
        // channels gets null.
        buses[b].channelBuffers32 = pointers[b].empty() ? nullptr : pointers[b].data();
    }
}
}  // namespace

ProcessBuffers::ProcessBuffers(std::vector<int32> inputChannels, std::vector<int32> outputChannels, int32 capacity) {
    makeBuses(inputChannels, capacity, inputSamples, inputPointers, inputs);
    makeBuses(outputChannels, capacity, outputSamples, outputPointers, outputs);
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numInputs = static_cast<int32>(inputs.size());
    data.numOutputs = static_cast<int32>(outputs.size());
    data.inputs = inputs.empty() ? nullptr : inputs.data();
    data.outputs = outputs.empty() ? nullptr : outputs.data();
}

// numSamples is stored unchecked; the caller keeps it within capacity, as
// Processor::processChannels does.
ProcessData& ProcessBuffers::block(int32 numSamples, IParameterChanges* changes) {
    data.numSamples = numSamples;
    data.inputParameterChanges = changes;
    return data;
}

void ProcessBuffers::fillOutputs(float v) {
    for (auto& bus : outputSamples) {
        for (auto& ch : bus) std::fill(ch.begin(), ch.end(), v);
    }
}

}  // namespace host
