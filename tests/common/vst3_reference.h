// The built VST 3 module driven directly, one mono bus each way: the
// reference for the bits of every other format's tests (LV2, CLAP). And the
// helpers those tests share: the test signal and the plain value the
// processor stores for a normalized one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/parameters.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "vst3/processor.h"

namespace reference {

// The plain value that record k stores for the normalized value x, as the
// VST 3 processor computes it: the value an LV2 host sets to mean the same.
float plainOf(std::size_t k, double x);
vst3::ParamID idOf(std::size_t k);

class Vst3 {
public:
    Vst3();
    ~Vst3();
    Vst3(const Vst3&) = delete;
    Vst3& operator=(const Vst3&) = delete;

    // Set up and activated, then the normalized values x0 in a zero-sample
    // call and a re-activation: the effect starts on them.
    void start(double rate, vst3::int32 maxBlock, const double x0[parameterCount]);
    // One block from in to out (distinct from the module's buffers).
    void block(const float* in, float* out, vst3::int32 n, host::ParameterChanges& changes);
    vst3::uint32 tailSamples();
    std::vector<std::uint8_t> state();
    bool setState(const std::vector<std::uint8_t>& bytes);

private:
    std::unique_ptr<host::Module> module;
    vst3::FUnknown* component = nullptr;
    void* audio = nullptr;
    const vst3::IComponentVtbl* c = nullptr;
    const vst3::IAudioProcessorVtbl* a = nullptr;
    std::unique_ptr<host::ProcessBuffers> buffers;
};

// Impulse, silence, seeded noise with a stretch of subnormal samples.
std::vector<float> testSignal(std::size_t n, unsigned seed);

// SWEEPCOMB_SEED, or the given default.
unsigned seed(unsigned fallback);

}  // namespace reference
