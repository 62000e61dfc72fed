/*
 * Drives a VST 3 processor through its raw function tables and supplies the signal, seed and plain
 * values for comparing with it. The Vst3Module constructor obtains the component and its audio
 * interface, and start takes them through setup to the active state. After that blockChannels
 * passes audio through the buffers start made, and the destructor deactivates, terminates and
 * releases.
 */
#include "vst3_reference.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include "data/descriptions.h"
#include "data/stereo_descriptions.h"
#include "host/memory_stream.h"

using namespace vst3;

namespace reference {

float plainOf(std::size_t k, double x) {
    const ParameterInData& r = parameterInData[k];
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}

// Searches the map from info position to data record backwards: if position 2 maps to record 0,
// idOf(0) is parameterInfo[2].id. A record that no position maps to gives 0.
ParamID idOf(std::size_t k) {
    for (std::size_t p = 0; p < parameterCount; ++p) {
        if (parameterInfoToDataIndex[p] == k) return parameterInfo[p].id;
    }
    return 0;
}

// ---------------------------------------------------------------- VST 3

namespace {
FUnknown hostContext{nullptr};
}

Vst3Module::Vst3Module(const char* bundle, const Uid& cid, int32 count, std::vector<ParamID> parameterIds)
    : channels(count), ids(std::move(parameterIds)) {
    std::string error;
    module = host::Module::load(bundle, error);
    if (!module) {
        ADD_FAILURE() << error;
        // audio stays null on this path, which start checks before it makes any call.
        return;
    }
    IPluginFactory3* f = module->factory();
    void* obj = nullptr;
    if (f->vtbl->createInstance(f, cid.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj) != kResultOk) {
        ADD_FAILURE() << "no processor in " << bundle;
        return;
    }
    component = static_cast<FUnknown*>(obj);
    c = reinterpret_cast<const IComponentVtbl*>(component->vtbl);
    c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio);
    a = *static_cast<const IAudioProcessorVtbl* const*>(audio);
}

// createInstance and queryInterface each handed out a reference, so both are released. This body
// runs before the members are destroyed, so the module is still held during these calls.
Vst3Module::~Vst3Module() {
    if (audio != nullptr) {
        c->setActive(component, 0);
        c->terminate(component);
        a->release(audio);
    }
    if (component != nullptr) c->release(component);
}

void Vst3Module::start(double rate, int32 maxBlock, const double* x0) {
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(c->initialize(component, &hostContext), kResultOk);
    SpeakerArrangement bus = channels == 2 ? kStereo : kMono;
    // Bus arrangements and processing setup belong to the inactive state, so both come before
    // setActive.
    ASSERT_EQ(a->setBusArrangements(audio, &bus, 1, &bus, 1), kResultTrue);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    ASSERT_EQ(a->setupProcessing(audio, &setup), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kInput, 0, 1), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kOutput, 0, 1), kResultOk);
    ASSERT_EQ(c->setActive(component, 1), kResultOk);
    buffers =
        std::make_unique<host::ProcessBuffers>(std::vector<int32>{channels}, std::vector<int32>{channels}, maxBlock);
    host::ParameterChanges start;
    // x0 is read for each ID, so it may not be null here, unlike in the CLAP driver.
    for (std::size_t k = 0; k < ids.size(); ++k) start.add(ids[k]).add(0, x0[k]);
    ASSERT_EQ(a->process(audio, &buffers->block(0, start.changes())), kResultOk);
    ASSERT_EQ(c->setActive(component, 0), kResultOk);
    ASSERT_EQ(c->setActive(component, 1), kResultOk);
}

void Vst3Module::blockChannels(const float* const* in, float* const* out, int32 n, host::ParameterChanges& changes) {
    const auto bytes = sizeof(float) * static_cast<std::size_t>(n);
    for (int32 ch = 0; ch < channels; ++ch) std::memcpy(buffers->in(0, ch), in[ch], bytes);
    // On failure this returns before the copy below, leaving out as the caller passed it.
    ASSERT_EQ(a->process(audio, &buffers->block(n, changes.changes())), kResultOk);
    for (int32 ch = 0; ch < channels; ++ch) std::memcpy(out[ch], buffers->out(0, ch), bytes);
}

uint32 Vst3Module::tailSamples() { return a->getTailSamples(audio); }

std::vector<std::uint8_t> Vst3Module::state() {
    host::MemoryStream s;
    if (c->getState(component, s.stream()) != kResultOk) return {};
    return s.data;
}

bool Vst3Module::setState(const std::vector<std::uint8_t>& bytes) {
    host::MemoryStream s(bytes);
    return c->setState(component, s.stream()) == kResultOk;
}

// The IDs follow the data records, so x0[k] in start belongs to the record that plainOf(k)
// converts for.
Vst3::Vst3() : Vst3Module(SWEEPCOMB_BUNDLE, dataPluginCID, 1, {idOf(0), idOf(1), idOf(2)}) {}

float stereoPlainOf(std::size_t k, double x) {
    const ParameterInData& r = stereoParameterInData[k];
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}

namespace {

std::vector<ParamID> stereoIds() {
    std::vector<ParamID> ids;
    for (const ParameterInfo& info : stereoParameterInfo) ids.push_back(info.id);
    return ids;
}

}  // namespace

StereoVst3::StereoVst3() : Vst3Module(SWEEPCOMB_STEREO_BUNDLE, dataStereoPluginCID, 2, stereoIds()) {}

unsigned seed(unsigned fallback) {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    // Text that is no number gives 0, not the fallback.
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

std::vector<float> testSignal(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(n, 0.0f);
    // Samples 1 to 1999 stay zero and draw nothing from the generator, so for one seed a longer
    // signal begins with the shorter one. A noise value of 0.5 between 3000 and 3499 becomes
    // 5e-40, below the smallest normal float of about 1.18e-38.
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) x[i] = 1.0f;
        else if (i >= 2000) x[i] = noise(rng);
        // Subnormal input: flushed to zero inside a block on both sides.
        if (i >= 3000 && i < 3500) x[i] *= 1.0e-39f;
    }
    return x;
}

}  // namespace reference
