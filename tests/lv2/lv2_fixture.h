// The built LV2 bundle as a host meets it, through Debian's lilv: found
// from LV2_PATH, described by its Turtle and instantiated from its shared
// object; and the built VST 3 module beside it, driven directly, as the
// reference for the bits.
#pragma once

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "lv2/ports.h"
#include "tests/common/vst3_reference.h"
#include "vst3/processor.h"

namespace lv2test {

// Runs f with the process's standard error going to a file; returns what it
// wrote there (lilv reports every problem with a bundle on stderr).
std::string capturedStderr(const std::function<void()>& f);

// One lilv world for the whole test binary: LV2_PATH holds a folder with a
// link to the built bundle and Debian's own LV2 folder (for the core
// vocabulary), as on a user's machine.
struct World {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::string loadErrors;  // stderr while loading every bundle
    std::string dir;         // a scratch folder for the test's files
    std::string lv2Path;     // the folder in LV2_PATH (inside dir), the bundle's link only

    static World& get();
    LilvNode* uri(const char* text) const { return lilv_new_uri(world, text); }
};

// The bare URI map a host hands lilv for loading states.
struct UriMap {
    std::vector<std::string> uris;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         auto* self = static_cast<UriMap*>(h);
                         for (std::size_t i = 0; i < self->uris.size(); ++i) {
                             if (self->uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                         }
                         self->uris.push_back(uri);
                         return static_cast<LV2_URID>(self->uris.size());
                     }};
};

using reference::idOf;
using reference::plainOf;
using reference::stereoPlainOf;
using reference::StereoVst3;
using reference::testSignal;
using reference::Vst3;

// One LV2 instance with its three control values.
class Lv2 {
public:
    explicit Lv2(double rate);
    ~Lv2();
    Lv2(const Lv2&) = delete;
    Lv2& operator=(const Lv2&) = delete;

    explicit operator bool() const { return instance != nullptr; }
    void connect(std::uint32_t port, void* data) { lilv_instance_connect_port(instance, port, data); }
    void connectControls();
    void activate();
    void deactivate();
    void run(std::uint32_t n) { lilv_instance_run(instance, n); }
    const LV2_Descriptor* descriptor() const { return lilv_instance_get_descriptor(instance); }

    LilvInstance* instance = nullptr;
    float controls[parameterCount];  // the defaults until a test sets them
    bool active = false;
};

}  // namespace lv2test
