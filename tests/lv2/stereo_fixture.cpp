#include "stereo_fixture.h"

#include <cstring>

#include "lv2/ports.h"

using namespace vst3;

namespace lv2test {

const LilvPlugin* stereoPlugin() {
    World& w = World::get();
    LilvNode* u = w.uri(dataLv2StereoPluginUri);
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w.world), u);
    lilv_node_free(u);
    return p;
}

float stereoPlainOf(std::size_t k, double x) {
    const ParameterInData& r = stereoParameterInData[k];
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}

float stereoPortOf(std::size_t k, double x) {
    const float plain = stereoPlainOf(k, x);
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

// ---------------------------------------------------------------- VST 3

namespace {
FUnknown hostContext{nullptr};
}

StereoVst3::StereoVst3() {
    std::string error;
    module = host::Module::load(SWEEPCOMB_STEREO_BUNDLE, error);
    if (!module) {
        ADD_FAILURE() << error;
        return;
    }
    IPluginFactory3* f = module->factory();
    void* obj = nullptr;
    if (f->vtbl->createInstance(f, dataStereoPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj) != kResultOk) {
        ADD_FAILURE() << "no stereo processor";
        return;
    }
    component = static_cast<FUnknown*>(obj);
    c = reinterpret_cast<const IComponentVtbl*>(component->vtbl);
    c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio);
    a = *static_cast<const IAudioProcessorVtbl* const*>(audio);
}

StereoVst3::~StereoVst3() {
    if (audio != nullptr) {
        c->setActive(component, 0);
        c->terminate(component);
        a->release(audio);
    }
    if (component != nullptr) c->release(component);
}

void StereoVst3::start(double rate, int32 maxBlock, const double x0[stereoParameterCount]) {
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(c->initialize(component, &hostContext), kResultOk);
    SpeakerArrangement stereo = kStereo;
    ASSERT_EQ(a->setBusArrangements(audio, &stereo, 1, &stereo, 1), kResultTrue);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    ASSERT_EQ(a->setupProcessing(audio, &setup), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kInput, 0, 1), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kOutput, 0, 1), kResultOk);
    ASSERT_EQ(c->setActive(component, 1), kResultOk);
    buffers = std::make_unique<host::ProcessBuffers>(std::vector<int32>{2}, std::vector<int32>{2}, maxBlock);
    host::ParameterChanges start;
    for (std::size_t k = 0; k < stereoParameterCount; ++k) start.add(stereoParameterInfo[k].id).add(0, x0[k]);
    ASSERT_EQ(a->process(audio, &buffers->block(0, start.changes())), kResultOk);
    ASSERT_EQ(c->setActive(component, 0), kResultOk);
    ASSERT_EQ(c->setActive(component, 1), kResultOk);
}

void StereoVst3::block(const float* const* in, float* const* out, int32 n, host::ParameterChanges& changes) {
    const auto bytes = sizeof(float) * static_cast<std::size_t>(n);
    for (int ch = 0; ch < 2; ++ch) std::memcpy(buffers->in(0, ch), in[ch], bytes);
    ASSERT_EQ(a->process(audio, &buffers->block(n, changes.changes())), kResultOk);
    for (int ch = 0; ch < 2; ++ch) std::memcpy(out[ch], buffers->out(0, ch), bytes);
}

}  // namespace lv2test
