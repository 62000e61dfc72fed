// The stereo engine beside the mono engine, in ns per stereo frame and per
// mono sample, at 48 kHz with the default parameters, for blocks of 32, 256
// and 4096 samples: at the stereo defaults (Spread 90, Mix 50 %, Output
// 0 dB: the two engines alone), with Output at -6 dB (one pass after the
// engines), and at Mix 30 % (the input copied and mixed back in). The goal
// is a stereo frame within twice a mono sample.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "dsp/stereo_engine.h"

namespace {

struct stereo_setting {
    float mix, output;
};

std::vector<float> noise(uint64_t n) {
    std::vector<float> v(n);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (float& x : v) x = d(rng);
    return v;
}

void per_sample(benchmark::State& state, uint64_t n) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void run_stereo(benchmark::State& state, stereo_setting s) {
    const uint64_t n = static_cast<uint64_t>(state.range(0));
    stereo_engine e;
    stereo_engine_init(&e);
    const float values[] = {1.0f, 50.0f, 0.0f, 90.0f, s.mix, s.output, 0.0f};
    for (uint64_t k = 0; k < 7; ++k) stereo_engine_set_parameter(&e, k, values[k]);
    stereo_engine_set_sample_rate(&e, 48000.0f);
    std::vector<float> mem(stereo_engine_mem_req(&e) / sizeof(float));
    stereo_engine_mem_set(&e, mem.data());
    stereo_engine_reset(&e);
    const std::vector<float> in = noise(n * 64);
    std::vector<float> left(n), right(n);
    uint64_t pos = 0;
    const fp_env_state fp = fp_env_flush_denormals();
    for (auto _ : state) {
        const float* x[2] = {in.data() + pos * n, in.data() + ((pos + 32) % 64) * n};
        float* y[2] = {left.data(), right.data()};
        stereo_engine_process_block(&e, x, y, n);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
        pos = (pos + 1) % 64;
    }
    fp_env_restore(fp);
    per_sample(state, n);
}

void run_mono(benchmark::State& state) {
    const uint64_t n = static_cast<uint64_t>(state.range(0));
    engine e;
    engine_init(&e);
    engine_set_parameter(&e, engine_param_rate, 1.0f);
    engine_set_parameter(&e, engine_param_amount, 50.0f);
    engine_set_parameter(&e, engine_param_feedback, 0.0f);
    engine_set_sample_rate(&e, 48000.0f);
    std::vector<float> mem(engine_mem_req(&e) / sizeof(float));
    engine_mem_set(&e, mem.data());
    engine_reset(&e);
    const std::vector<float> in = noise(n * 64);
    std::vector<float> out(n);
    uint64_t pos = 0;
    const fp_env_state fp = fp_env_flush_denormals();
    for (auto _ : state) {
        const float* x[1] = {in.data() + pos * n};
        float* y[1] = {out.data()};
        engine_process_block(&e, x, y, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        pos = (pos + 1) % 64;
    }
    fp_env_restore(fp);
    per_sample(state, n);
}

void BM_mono_block(benchmark::State& st) { run_mono(st); }
void BM_stereo_block(benchmark::State& st) { run_stereo(st, {50.0f, 0.0f}); }
void BM_stereo_block_output(benchmark::State& st) { run_stereo(st, {50.0f, -6.0f}); }
void BM_stereo_block_mix30(benchmark::State& st) { run_stereo(st, {30.0f, 0.0f}); }

}  // namespace

BENCHMARK(BM_mono_block)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_stereo_block)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_stereo_block_output)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_stereo_block_mix30)->Arg(32)->Arg(256)->Arg(4096);
