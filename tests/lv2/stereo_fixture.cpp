/*
 * Finds the stereo plug-in in the shared world and wraps an instance of it, with control values
 * derived from the VST 3 parameter defaults. When the plug-in isn't found, the instance stays null
 * and tests see a false StereoLv2.
 */
#include "stereo_fixture.h"

#include <cstring>

#include "lv2/ports.h"

namespace lv2test {

const LilvPlugin* stereoPlugin() {
    World& w = World::get();
    LilvNode* u = w.uri(dataLv2StereoPluginUri);
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w.world), u);
    lilv_node_free(u);
    return p;
}

float stereoPortOf(std::size_t k, double x) {
    const float plain = stereoPlainOf(k, x);
    // The port says on where Bypass says off: a plain Bypass of 0 gives 1, and 1 gives 0.
    return k == lv2StereoPortEnabled ? 1.0f - plain : plain;
}

// ---------------------------------------------------------------- LV2

StereoLv2::StereoLv2(double rate) {
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        controls[k] =
            stereoPortOf(k, parameterMapToNormalized(stereoParameterInData[k], stereoParameterInData[k].defaultValue));
    }
    if (stereoPlugin() != nullptr) instance = lilv_plugin_instantiate(stereoPlugin(), rate, nullptr);
}

StereoLv2::~StereoLv2() {
    if (instance == nullptr) return;
    if (active) lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void StereoLv2::connectControls() {
    for (std::uint32_t k = 0; k < stereoParameterCount; ++k) connect(k, &controls[k]);
}

void StereoLv2::activate() {
    lilv_instance_activate(instance);
    active = true;
}

}  // namespace lv2test
