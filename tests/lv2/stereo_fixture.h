// The stereo LV2 plug-in through lilv, and the stereo VST 3 module from its
// built bundle beside it as the reference for the bits.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <memory>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "lv2_fixture.h"

namespace lv2test {

// The stereo plug-in as lilv found it in the shared world (null when not).
const LilvPlugin* stereoPlugin();

// The plain value record k of the stereo table stores for x, as the VST 3
// processor computes it; and the LV2 port value that means the same (for
// Bypass, the "enabled" port's inverse).
float stereoPlainOf(std::size_t k, double x);
float stereoPortOf(std::size_t k, double x);

// One stereo LV2 instance with its seven control values (the port
// defaults until a test sets them).
class StereoLv2 {
public:
    explicit StereoLv2(double rate);
    ~StereoLv2();
    StereoLv2(const StereoLv2&) = delete;
    StereoLv2& operator=(const StereoLv2&) = delete;

    explicit operator bool() const { return instance != nullptr; }
    void connect(std::uint32_t port, void* data) { lilv_instance_connect_port(instance, port, data); }
    void connectControls();
    void activate();
    void run(std::uint32_t n) { lilv_instance_run(instance, n); }

    LilvInstance* instance = nullptr;
    float controls[stereoParameterCount];
    bool active = false;
};

// The stereo VST 3 processor from its built bundle, stereo buses.
class StereoVst3 {
public:
    StereoVst3();
    ~StereoVst3();
    StereoVst3(const StereoVst3&) = delete;
    StereoVst3& operator=(const StereoVst3&) = delete;

    // As Vst3::start: the normalized values x0 in a zero-sample call, then
    // a re-activation, so that the effect starts on them.
    void start(double rate, vst3::int32 maxBlock, const double x0[stereoParameterCount]);
    void block(const float* const* in, float* const* out, vst3::int32 n, host::ParameterChanges& changes);

private:
    std::unique_ptr<host::Module> module;
    vst3::FUnknown* component = nullptr;
    void* audio = nullptr;
    const vst3::IComponentVtbl* c = nullptr;
    const vst3::IAudioProcessorVtbl* a = nullptr;
    std::unique_ptr<host::ProcessBuffers> buffers;
};

}  // namespace lv2test
