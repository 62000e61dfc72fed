// A ProcessData for 32-bit samples with any number of buses and channels,
// each channel with its own buffer. Every pointer the module sees (bus
// arrays, channel tables, channel buffers) is a field here that a test may
// null out or point elsewhere before handing block() to process.
#pragma once

#include <vector>

#include "vst3/processor.h"

namespace host {

class ProcessBuffers {
public:
    // Channel counts per bus, and the samples each channel buffer holds.
    ProcessBuffers(std::vector<vst3::int32> inputChannels, std::vector<vst3::int32> outputChannels,
                   vst3::int32 capacity);
    ProcessBuffers(const ProcessBuffers&) = delete;
    ProcessBuffers& operator=(const ProcessBuffers&) = delete;

    float* in(int bus, int channel) { return inputSamples[bus][channel].data(); }
    float* out(int bus, int channel) { return outputSamples[bus][channel].data(); }
    std::vector<float>& inBuffer(int bus, int channel) { return inputSamples[bus][channel]; }
    std::vector<float>& outBuffer(int bus, int channel) { return outputSamples[bus][channel]; }

    // Sets data's sample count and parameter changes and returns it. Bus and
    // pointer fields are left as the test last set them.
    vst3::ProcessData& block(vst3::int32 numSamples, vst3::IParameterChanges* changes = nullptr);
    // Fills every output buffer (to see which samples a block wrote).
    void fillOutputs(float v);

    vst3::ProcessData data{};
    std::vector<vst3::AudioBusBuffers> inputs, outputs;
    std::vector<std::vector<float*>> inputPointers, outputPointers;  // per bus: the channel table

private:
    std::vector<std::vector<std::vector<float>>> inputSamples, outputSamples;
};

}  // namespace host
