// The built VST 3 modules driven directly, the mono one with one mono bus
// each way and the stereo one with stereo buses: the references for the bits
// of every other format's tests (LV2, CLAP). And the helpers those tests
// share: the test signal and the plain value the processor stores for a
// normalized one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/parameters.h"
#include "data/stereo_parameters.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "vst3/processor.h"

namespace reference {

// The plain value that record k stores for the normalized value x, as the
// VST 3 processor computes it: the value an LV2 host sets to mean the same.
float plainOf(std::size_t k, double x);
vst3::ParamID idOf(std::size_t k);

// A VST 3 processor from a built bundle with one bus of `channels` each
// way; ids: its parameters' IDs in the order of its table.
class Vst3Module {
public:
    Vst3Module(const char* bundle, const vst3::Uid& cid, vst3::int32 channels, std::vector<vst3::ParamID> ids);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // Set up and activated, then the normalized values x0 (one per ID) in a
    // zero-sample call and a re-activation: the effect starts on them.
    void start(double rate, vst3::int32 maxBlock, const double* x0);
    // One block from in[c] to out[c] (distinct from the module's buffers).
    void blockChannels(const float* const* in, float* const* out, vst3::int32 n, host::ParameterChanges& changes);
    vst3::uint32 tailSamples();
    std::vector<std::uint8_t> state();
    bool setState(const std::vector<std::uint8_t>& bytes);

private:
    std::unique_ptr<host::Module> module;
    vst3::int32 channels;
    std::vector<vst3::ParamID> ids;
    vst3::FUnknown* component = nullptr;
    void* audio = nullptr;
    const vst3::IComponentVtbl* c = nullptr;
    const vst3::IAudioProcessorVtbl* a = nullptr;
    std::unique_ptr<host::ProcessBuffers> buffers;
};

// The mono module, mono buses.
class Vst3 : public Vst3Module {
public:
    Vst3();
    void block(const float* in, float* out, vst3::int32 n, host::ParameterChanges& changes) {
        blockChannels(&in, &out, n, changes);
    }
};

// The plain value record k of the stereo table stores for x.
float stereoPlainOf(std::size_t k, double x);

// The stereo module, stereo buses.
class StereoVst3 : public Vst3Module {
public:
    StereoVst3();
    void block(const float* const* in, float* const* out, vst3::int32 n, host::ParameterChanges& changes) {
        blockChannels(in, out, n, changes);
    }
};

// Impulse, silence, seeded noise with a stretch of subnormal samples.
std::vector<float> testSignal(std::size_t n, unsigned seed);

// SWEEPCOMB_SEED, or the given default.
unsigned seed(unsigned fallback);

}  // namespace reference
