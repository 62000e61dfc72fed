// The built stereo bundle, loaded through its exports as a host loads it:
// its factory, its blocks against the stereo engine driven directly, and
// its moduleinfo.json; and the mono bundle beside it, unchanged in what its
// factory lists.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "data/descriptions.h"
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "dsp/fp_env.h"
#include "dsp/stereo_engine.h"
#include "host/host_context.h"
#include "host/memory_stream.h"
#include "host/module_loader.h"
#include "host/preset_file.h"
#include "host/process_data.h"

using namespace vst3;

namespace {

// Feeds the same noise to the plug-in and to a stereo_engine set up by hand, and compares every
// output sample bit for bit. No parameter changes are sent, so the plug-in runs at its defaults
// and the engine is given the same ones.
TEST(StereoBundle, LoadsAndProcessesAsTheEngine) {
    std::string error;
    auto module = host::Module::load(SWEEPCOMB_STEREO_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    IPluginFactory3* f = module->factory();
    ASSERT_EQ(f->vtbl->countClasses(f), 2);
    void* obj = nullptr;
    ASSERT_EQ(f->vtbl->createInstance(f, dataStereoPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj),
              kResultOk);
    auto* c = static_cast<IComponent*>(obj);
    void* a = nullptr;
    // A second interface on the same object, with a reference of its own: audio and c are each
    // released at the end.
    ASSERT_EQ(c->vtbl->queryInterface(c, Steinberg_Vst_IAudioProcessor_iid.bytes, &a), kResultOk);
    auto* audio = static_cast<IAudioProcessor*>(a);
    ASSERT_EQ(c->vtbl->initialize(c, &host::hostContext), kResultOk);
    SpeakerArrangement in = kStereo, out = kStereo;
    ASSERT_EQ(audio->vtbl->setBusArrangements(audio, &in, 1, &out, 1), kResultTrue);
    // 1024 is the largest block announced to the plug-in, so the buffers and process calls below
    // must not exceed it. Arrangement, setup and bus activation all come before setActive.
    ProcessSetup setup{kRealtime, kSample32, 1024, 44100.0};
    ASSERT_EQ(audio->vtbl->setupProcessing(audio, &setup), kResultOk);
    c->vtbl->activateBus(c, kAudio, kInput, 0, 1);
    c->vtbl->activateBus(c, kAudio, kOutput, 0, 1);
    ASSERT_EQ(c->vtbl->setActive(c, 1), kResultOk);

    stereo_engine e;
    stereo_engine_init(&e);
    // The engine's order matters: parameters and sample rate first, then the memory request, then
    // the memory itself, and the reset last, once there is memory to work on.
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        stereo_engine_set_parameter(&e, k, static_cast<float>(stereoParameterInData[k].defaultValue));
    }
    stereo_engine_set_sample_rate(&e, 44100.0f);
    // The request is in bytes, hence the division. The engine works in this vector's storage, so
    // it must neither be resized nor go away while e is in use.
    std::vector<float> mem(stereo_engine_mem_req(&e) / sizeof(float));
    stereo_engine_mem_set(&e, mem.data());
    stereo_engine_reset(&e);

    host::ProcessBuffers buf({2}, {2}, 1024);
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> l(1024), r(1024);
    // Twenty blocks, 20480 frames or about 0.46 s. Neither side is reset in between, so both must
    // get every block, in the same order, for their states to stay equal.
    for (int block = 0; block < 20; ++block) {
        for (int ch = 0; ch < 2; ++ch) {
            for (float& v : buf.inBuffer(0, ch)) v = noise(rng);
        }
        ASSERT_EQ(audio->vtbl->process(audio, &buf.block(1024)), kResultOk);
        // The engine reads the plug-in's own input buffers after process has run, and writes to
        // separate vectors, so the plug-in's output is still there to compare with.
        const float* x[2] = {buf.in(0, 0), buf.in(0, 1)};
        float* y[2] = {l.data(), r.data()};
        // Denormals are flushed around the direct call because bits are compared: a tiny value
        // kept on one side and flushed to zero on the other would count as a difference. The
        // earlier mode is restored before the checks.
        const fp_env_state fp = fp_env_flush_denormals();
        stereo_engine_process_block(&e, x, y, 1024);
        fp_env_restore(fp);
        for (int i = 0; i < 1024; ++i) {
            ASSERT_EQ(std::memcmp(&l[i], &buf.out(0, 0)[i], 4), 0) << block << " " << i;
            ASSERT_EQ(std::memcmp(&r[i], &buf.out(0, 1)[i], 4), 0) << block << " " << i;
        }
    }
    // Taken down in the reverse of the setup: deactivated, terminated, and only then are both
    // references released.
    c->vtbl->setActive(c, 0);
    c->vtbl->terminate(c);
    audio->vtbl->release(audio);
    c->vtbl->release(c);
}

// The order counts as well as the number: the processor must be class 0 and the controller class
// 1, each compared over all 16 bytes of its ID.
TEST(StereoBundle, TheMonoBundleStillListsItsOwnTwoClasses) {
    std::string error;
    auto mono = host::Module::load(SWEEPCOMB_BUNDLE, error);
    ASSERT_TRUE(mono) << error;
    IPluginFactory3* f = mono->factory();
    ASSERT_EQ(f->vtbl->countClasses(f), 2);
    PClassInfo info{};
    ASSERT_EQ(f->vtbl->getClassInfo(f, 0, &info), kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, dataPluginCID.bytes, 16));
    ASSERT_EQ(f->vtbl->getClassInfo(f, 1, &info), kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, dataControllerCID.bytes, 16));
}

#if defined(SWEEPCOMB_STEREO_PRESET_DIR)
// The factory presets load in the stereo bundle's processor as the states
// they were written from: the six with the stereo defaults, and two more.
TEST(StereoBundle, FactoryPresetsLoad) {
    // Values stand in record order: rate, amount, feedback, spread, mix, output, bypass. The first
    // two rows have 90, 50, 0 and 0 after their own three values.
    const struct {
        const char* name;
        float values[stereoParameterCount];
    } want[] = {
        {"Slow jet sweep", {0.08f, 90.0f, 75.0f, 90.0f, 50.0f, 0.0f, 0.0f}},
        {"Frozen comb", {0.01f, 0.0f, 92.0f, 90.0f, 50.0f, 0.0f, 0.0f}},
        {"Wide jet", {0.1f, 90.0f, 85.0f, 180.0f, 50.0f, -9.0f, 0.0f}},
        {"Gentle width", {0.25f, 40.0f, 30.0f, 120.0f, 35.0f, 0.0f, 0.0f}},
    };
    std::string error;
    auto module = host::Module::load(SWEEPCOMB_STEREO_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    IPluginFactory3* f = module->factory();
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        std::ifstream in(std::string(SWEEPCOMB_STEREO_PRESET_DIR) + "/" + w.name + ".vstpreset", std::ios::binary);
        // A file that could not be opened gives an empty vector here, not an error.
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        host::PresetChunks chunks;
        ASSERT_TRUE(host::presetRead(file.data(), file.size(), dataStereoPluginCID.bytes, chunks, error)) << error;
        void* obj = nullptr;
        // A new instance for each preset, so no value can be left over from the one before. It is
        // initialized but never activated: the state calls are made without any audio set up.
        ASSERT_EQ(f->vtbl->createInstance(f, dataStereoPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj),
                  kResultOk);
        auto* c = static_cast<IComponent*>(obj);
        ASSERT_EQ(c->vtbl->initialize(c, &host::hostContext), kResultOk);
        host::MemoryStream load(chunks.component);
        EXPECT_EQ(c->vtbl->setState(c, load.stream()), kResultOk);
        host::MemoryStream saved;
        ASSERT_EQ(c->vtbl->getState(c, saved.stream()), kResultOk);
        // The state must come back byte for byte, with no block processed between loading and
        // saving.
        EXPECT_EQ(saved.data, chunks.component);
        float got[stereoParameterCount];
        // got is uninitialized until the decode succeeds, so a failure has to end the test before
        // the loop reads it.
        ASSERT_TRUE(stereoStateDecode(saved.data.data(), saved.data.size(), got));
        // Compared without a tolerance: the state must hold the very float that a literal such as
        // 0.08f gives.
        for (std::size_t k = 0; k < stereoParameterCount; ++k) EXPECT_EQ(got[k], w.values[k]) << k;
        c->vtbl->terminate(c);
        c->vtbl->release(c);
    }
}
#endif

#if !defined(SWEEPCOMB_NO_MODULEINFO)
// Searches the file as text and does not parse it, so the spacing after colons and inside the
// brackets counts. Each string only has to occur somewhere; which class a name or CID belongs to
// is not checked.
TEST(StereoBundle, ModuleInfoNamesTheStereoClasses) {
    std::ifstream file(std::string(SWEEPCOMB_STEREO_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json in the stereo bundle";
    std::stringstream s;
    s << file.rdbuf();
    const std::string json = s.str();
    for (const char* want :
         {"\"Name\": \"sweepcomb-stereo\"", "\"CID\": \"876364F14F2126536974AF19326BC9DB\"",
          "\"Name\": \"Dravenholt flanger example (stereo)\"", "\"CID\": \"227892636650EB16246D7DFCEB37BD8F\"",
          "\"Sub Categories\": [\"Fx\", \"Modulation\"]"}) {
        EXPECT_NE(json.find(want), std::string::npos) << want;
    }
}
#endif

}  // namespace
