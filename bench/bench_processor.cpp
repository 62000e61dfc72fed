// process through the processor's face beside engine_process alone, in ns
// per sample, at 48 kHz for blocks of 32 and 256 samples with one parameter
// change per block (Rate, the change that costs an exponential). The same
// change reaches the engine in both, so the difference is the processor's
// own work: the lock, the queues, the mapping, the bus checks, MXCSR.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "plugin/factory.h"
#include "plugin/plugin.h"

namespace {

using namespace vst3;

// Two Rates a block apart, so every block's change reaches the engine.
constexpr double rateA = 0.60, rateB = 0.61;

std::vector<float> noise(std::size_t n) {
    std::vector<float> v(n);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& x : v) x = d(rng);
    return v;
}

void nsPerSample(benchmark::State& state, std::int64_t n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// hostFlushes: the host's audio thread already runs with FTZ and DAZ, as
// many hosts' do, so the processor need not load MXCSR.
void runProcessor(benchmark::State& state, bool hostFlushes) {
    const auto n = static_cast<int32>(state.range(0));
    void* obj = nullptr;
    factory.vtbl->createInstance(&factory, dataPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj);
    plugin* p = pluginOfComponent(obj);
    FUnknown context{nullptr};
    pluginInitialize(obj, &context);
    ProcessSetup setup{kRealtime, kSample32, n, 48000.0};
    void* audio = &p->vtblIAudioProcessor;
    p->vtblIAudioProcessor->setupProcessing(audio, &setup);
    pluginActivateBus(obj, kAudio, kInput, 0, 1);
    pluginActivateBus(obj, kAudio, kOutput, 0, 1);
    pluginSetActive(obj, 1);

    host::ParameterChanges changes[2];
    changes[0].add(parameterIdRate).add(0, rateA);
    changes[1].add(parameterIdRate).add(0, rateB);
    host::ProcessBuffers buf({1}, {1}, n);
    const std::vector<float> in = noise(static_cast<std::size_t>(n) * 64);
    ProcessData& d = buf.data;
    fp_env_state fp{};
    if (hostFlushes) fp = fp_env_flush_denormals();
    std::uint64_t block = 0;
    for (auto _ : state) {
        buf.inputPointers[0][0] = const_cast<float*>(in.data()) + (block % 64) * static_cast<std::size_t>(n);
        d.numSamples = n;
        d.inputParameterChanges = changes[block % 2].changes();
        p->vtblIAudioProcessor->process(audio, &d);
        benchmark::DoNotOptimize(buf.out(0, 0));
        benchmark::ClobberMemory();
        ++block;
    }
    if (hostFlushes) fp_env_restore(fp);
    nsPerSample(state, n);
    pluginTerminate(obj);
    p->vtblIComponent->release(obj);
}

void BM_processor_process(benchmark::State& state) { runProcessor(state, false); }
void BM_processor_process_host_flushes(benchmark::State& state) { runProcessor(state, true); }

void BM_engine_alone(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    engine e;
    engine_init(&e);
    for (const ParameterInData& r : parameterInData)
        engine_set_parameter(&e, r.index, static_cast<float>(r.defaultValue));
    engine_set_sample_rate(&e, 48000.0f);
    std::vector<float> mem(engine_mem_req(&e) / sizeof(float));
    engine_mem_set(&e, mem.data());
    engine_reset(&e);
    // The same two Rates, mapped once here: only the engine is timed.
    const float rates[2] = {
        static_cast<float>(parameterAdjustPlain(parameterInData[0], parameterMapToPlain(parameterInData[0], rateA))),
        static_cast<float>(parameterAdjustPlain(parameterInData[0], parameterMapToPlain(parameterInData[0], rateB)))};
    const std::vector<float> in = noise(n * 64);
    std::vector<float> out(n);
    const fp_env_state fp = fp_env_flush_denormals();
    std::uint64_t block = 0;
    for (auto _ : state) {
        engine_set_parameter(&e, engine_param_rate, rates[block % 2]);
        const float* x[1] = {in.data() + (block % 64) * n};
        float* y[1] = {out.data()};
        engine_process(&e, x, y, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ++block;
    }
    fp_env_restore(fp);
    nsPerSample(state, static_cast<std::int64_t>(n));
}

}  // namespace

BENCHMARK(BM_processor_process)->Arg(32)->Arg(256);
BENCHMARK(BM_processor_process_host_flushes)->Arg(32)->Arg(256);
BENCHMARK(BM_engine_alone)->Arg(32)->Arg(256);
