// The stereo LV2 plug-in through lilv (the stereo VST 3 module beside it,
// the reference for the bits, is in tests/common/vst3_reference.h).
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <memory>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "lv2_fixture.h"

namespace lv2test {

// The stereo plug-in as lilv found it in the shared world (null when not).
const LilvPlugin* stereoPlugin();

// The LV2 port value that means what the normalized value x means to the
// stereo VST 3 processor (for Bypass, the "enabled" port's inverse).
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

}  // namespace lv2test
