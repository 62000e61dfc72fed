// End to end through the built bundle: a processor made by the module's
// factory, set up as a host does, gives for an impulse and noise under
// automation exactly the output of the engine driven directly with the same
// parameter timing (first point at offset 0 before the block, last point at
// offset 1 or more after it).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "vst3/processor.h"

using namespace vst3;

namespace {

unsigned seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 4410048u;
}

// The engine as the processor should drive it, without the processor.
struct DirectEngine {
    engine e;
    // The engine's working memory, owned here. It must not be resized once engine_mem_set has been
    // given its address.
    std::vector<float> mem;
    // The value last handed to the engine for each parameter, narrowed to float and indexed like
    // parameterInData.
    float stored[3];

    // Defaults go in first, then the sample rate; the memory size is asked for after both, and the
    // reset comes last, when the memory is in place.
    explicit DirectEngine(float rate) {
        engine_init(&e);
        for (int k = 0; k < 3; ++k) {
            stored[k] = static_cast<float>(parameterInData[k].defaultValue);
            engine_set_parameter(&e, parameterInData[k].index, stored[k]);
        }
        engine_set_sample_rate(&e, rate);
        // The division turns a size in bytes into a count of floats: 4000 bytes become 1000
        // elements.
        mem.resize(engine_mem_req(&e) / sizeof(float));
        engine_mem_set(&e, mem.data());
        engine_reset(&e);
    }
    void apply(ParamID id, double normalized) {
        int k = parameterRecordOfId(id);
        double v = parameterAdjustPlain(parameterInData[k], parameterMapToPlain(parameterInData[k], normalized));
        // Compared in double precision. A plain value that float cannot hold exactly, such as 0.1,
        // differs from its stored copy and is sent again with the same float; one that float holds
        // exactly, such as 50, is skipped when repeated.
        if (static_cast<double>(stored[k]) == v) return;
        stored[k] = static_cast<float>(v);
        engine_set_parameter(&e, parameterInData[k].index, stored[k]);
    }
    // Every queue must have at least one point, since front and back are read unchecked. Points at
    // 0, 40 and 90 put the first value before engine_process and the last after it; the one at 40
    // is ignored. A lone point at 0 acts only before, a lone point at 40 only after. An empty
    // block still calls the engine with n = 0.
    void block(host::ParameterChanges& ch, const float* in, float* out, int32 n) {
        for (host::ParamQueue* q : ch.slots) {
            if (q->points.front().offset == 0) apply(q->id, q->points.front().value);
        }
        const float* x[1] = {in};
        float* y[1] = {out};
        // The processor runs the engine with denormals flushed.
        const fp_env_state fp = fp_env_flush_denormals();
        engine_process(&e, x, y, static_cast<std::uint64_t>(n));
        fp_env_restore(fp);
        for (host::ParamQueue* q : ch.slots) {
            if (q->points.back().offset >= 1) apply(q->id, q->points.back().value);
        }
    }
};

// Serves only as an address to pass to initialize. Its function table is null, so nothing may be
// called through it.
FUnknown hostContext{nullptr};

class BundleProcessor : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        std::string error;
        module = host::Module::load(SWEEPCOMB_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        IPluginFactory3* f = module->factory();
        void* obj = nullptr;
        ASSERT_EQ(f->vtbl->createInstance(f, dataPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj), kResultOk);
        component = static_cast<FUnknown*>(obj);
        // The interfaces are C-style objects whose first word points to their function table. The
        // component's table is reread here as the fuller IComponent one, and the audio interface's
        // is fetched the same way below.
        c = reinterpret_cast<const IComponentVtbl*>(component->vtbl);
        ASSERT_EQ(c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio), kResultOk);
        a = *static_cast<const IAudioProcessorVtbl* const*>(audio);
    }
    // The null checks matter because a failed assertion in SetUp can leave either pointer unset.
    // Both references are released here, while the module member still keeps the library's code
    // loaded.
    void TearDown() override {
        if (audio) a->release(audio);
        if (component) c->release(component);
    }

    std::unique_ptr<host::Module> module;
    FUnknown* component = nullptr;
    void* audio = nullptr;
    const IComponentVtbl* c = nullptr;
    const IAudioProcessorVtbl* a = nullptr;
};

TEST_P(BundleProcessor, OutputEqualsTheEngineDrivenDirectlyBitForBit) {
    const double rate = GetParam();
    const unsigned s = seed();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s << " at " << rate << " Hz");

    // The calls follow a host's order: initialize, bus arrangement, set-up, bus activation, and
    // only then setActive.
    ASSERT_EQ(c->initialize(component, &hostContext), kResultOk);
    SpeakerArrangement mono = kMono;
    ASSERT_EQ(a->setBusArrangements(audio, &mono, 1, &mono, 1), kResultTrue);
    ASSERT_EQ(a->canProcessSampleSize(audio, kSample32), kResultTrue);
    ProcessSetup setup{kRealtime, kSample32, 1024, rate};
    ASSERT_EQ(a->setupProcessing(audio, &setup), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kInput, 0, 1), kResultOk);
    ASSERT_EQ(c->activateBus(component, kAudio, kOutput, 0, 1), kResultOk);
    ASSERT_EQ(c->setActive(component, 1), kResultOk);

    DirectEngine direct(static_cast<float>(rate));
    std::mt19937 rng(s);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ParamID ids[3] = {parameterIdRate, parameterIdAmount, parameterIdFeedback};

    host::ProcessBuffers buf({1}, {1}, 1024);
    std::vector<float> want(1024);
    long sample = 0;
    double energy = 0.0;
    for (int block = 0; block < 600; ++block) {
        SCOPED_TRACE(block);
        // Blocks 7, 57, 107 and so on are empty flushes; the others hold 1 to 1024 samples.
        const int32 n = block % 50 == 7 ? 0 : static_cast<int32>(1 + rng() % 1024);
        float* in = buf.in(0, 0);
        // The sample count runs on across blocks: a single 1 at sample 0, silence up to sample
        // 3999 so the impulse's response is heard alone, then noise.
        for (int32 i = 0; i < n; ++i, ++sample) in[i] = sample == 0 ? 1.0f : (sample < 4000 ? 0.0f : noise(rng));
        host::ParameterChanges ch;
        for (ParamID id : ids) {
            if (rng() % 3 != 0) continue;
            host::ParamQueue& q = ch.add(id);
            // Half the queues start at 0, the rest anywhere from 0 to n. Offset n is already past
            // the last sample, and the + 1 keeps the modulus from being zero in an empty block.
            int32 offset = rng() % 2 ? 0 : static_cast<int32>(rng() % (n + 1));
            for (int p = 1 + static_cast<int>(rng() % 3); p > 0; --p) {
                q.add(offset, unit(rng));
                // Steps of 1 to 64 keep the offsets strictly rising. They may run past the block:
                // from 100 in a block of 100, the next point lies at 101 to 164.
                offset += 1 + static_cast<int32>(rng() % 64);
            }
        }
        ASSERT_EQ(a->process(audio, &buf.block(n, ch.changes())), kResultOk);
        direct.block(ch, in, want.data(), n);
        for (int32 i = 0; i < n; ++i) {
            // Comparing bits tells -0 from +0 and would accept equal NaN patterns, which a
            // comparison of floats would not.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(buf.out(0, 0)[i]), std::bit_cast<std::uint32_t>(want[i]))
                << "sample " << i;
            // Summed so that two silent outputs, which would agree perfectly, cannot pass.
            energy += static_cast<double>(want[i] * want[i]);
        }
    }
    EXPECT_GT(energy, 1.0) << "the comparison saw real output";
    EXPECT_EQ(c->setActive(component, 0), kResultOk);
    EXPECT_EQ(c->terminate(component), kResultOk);
}

INSTANTIATE_TEST_SUITE_P(Rates, BundleProcessor, ::testing::Values(44100.0, 48000.0));

}  // namespace
