// engine_process against the reference (dh_flanger_process), in ns per sample, at 48 kHz
// with the default parameters and with a fast sweep (Rate 20 Hz, Amount
// 100 %, Feedback 90 %), for blocks of 32, 256 and 4096 samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/engine.h"
#include "dsp/fp_env.h"

namespace {

using process_fn = void (*)(engine*, const float* const*, float* const*, uint64_t);

struct setting {
    float rate, amount, feedback;
};
constexpr setting defaults{1.0f, 50.0f, 0.0f};
constexpr setting fast_sweep{20.0f, 100.0f, 90.0f};

void run(benchmark::State& state, process_fn process, setting s) {
    const uint64_t n = static_cast<uint64_t>(state.range(0));
    engine e;
    engine_init(&e);
    engine_set_parameter(&e, engine_param_rate, s.rate);
    engine_set_parameter(&e, engine_param_amount, s.amount);
    engine_set_parameter(&e, engine_param_feedback, s.feedback);
    engine_set_sample_rate(&e, 48000.0f);
    std::vector<float> mem(engine_mem_req(&e) / sizeof(float));
    engine_mem_set(&e, mem.data());
    engine_reset(&e);
    // Fresh noise per block would time the generator; a long loop of noise
    // keeps the input varied without that.
    std::vector<float> in(n * 64), out(n);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& v : in) v = noise(rng);
    uint64_t pos = 0;
    // The processor runs the engine with flush-to-zero and denormals-are-zero.
    const fp_env_state fp = fp_env_flush_denormals();
    for (auto _ : state) {
        const float* x[1] = {in.data() + pos * n};
        float* y[1] = {out.data()};
        process(&e, x, y, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        pos = (pos + 1) % 64;
    }
    fp_env_restore(fp);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_engine_default(benchmark::State& st) { run(st, engine_process, defaults); }
void BM_engine_fast_sweep(benchmark::State& st) { run(st, engine_process, fast_sweep); }
void reference_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger_process(&e->flanger, x[0], y[0], n);
}
void BM_reference_default(benchmark::State& st) { run(st, reference_process, defaults); }
void BM_reference_fast_sweep(benchmark::State& st) { run(st, reference_process, fast_sweep); }

}  // namespace

BENCHMARK(BM_engine_default)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_engine_fast_sweep)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_reference_default)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_reference_fast_sweep)->Arg(32)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();
