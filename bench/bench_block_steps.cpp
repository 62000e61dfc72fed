// Where a short block's time goes: each step the processor takes around
// engine_process, timed on its own (ns per call). The steps of one block:
// the flush-to-zero switch and its restore, the lock's take and release, the
// host's queue calls (read once per block for both ends), the Rate mapping,
// the engine's share of a Rate change, the finite check of the output and the zeroing
// paths. BM_block_* time whole blocks of 1, 8 and 32 samples for the sum.
#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "host/host_context.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "plugin/factory.h"
#include "plugin/plugin.h"
#include "plugin/sync_lock.h"

namespace {

using namespace vst3;

// Normalized Rates a host might send: the neighbours of 5 Hz.
std::vector<double> rateValues() {
    std::vector<double> v(1024);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(0.80, 0.83);
    for (double& x : v) x = d(rng);
    return v;
}

// Runs body with the host's MXCSR as given (hostFlushes: FTZ and DAZ on).
template <typename F>
void withCsr(bool hostFlushes, F body) {
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(hostFlushes ? csr | 0x8040u : csr & ~0x8040u);
    body();
    _mm_setcsr(csr);
}

// ------------------------------------------------------- floating point

void BM_step_mxcsr_read(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(_mm_getcsr());
}

// The pair around every block: flush, then restore.
void flushPair(benchmark::State& state, bool hostFlushes) {
    withCsr(hostFlushes, [&] {
        for (auto _ : state) {
            const fp_env_state s = fp_env_flush_denormals();
            benchmark::ClobberMemory();
            fp_env_restore(s);
        }
    });
}
void BM_step_flush_pair(benchmark::State& state) { flushPair(state, false); }
void BM_step_flush_pair_host_flushes(benchmark::State& state) { flushPair(state, true); }

// ----------------------------------------------------------------- lock

// One block's take (an exchange) and release (a store).
void BM_step_lock_take_release(benchmark::State& state) {
    std::uint8_t lock = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(syncLockExchange(&lock, 1));
        syncLockRelease(&lock);
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------- queues

// The calls a block makes for a list with one Rate queue of one point:
// count, queue, its point count, the point, the ID.
void BM_step_queue_calls(benchmark::State& state) {
    host::ParameterChanges changes;
    changes.add(parameterIdRate).add(0, 0.8);
    IParameterChanges* c = changes.changes();
    for (auto _ : state) {
        const int32 n = c->vtbl->getParameterCount(c);
        IParamValueQueue* q = c->vtbl->getParameterData(c, n - 1);
        const int32 m = q->vtbl->getPointCount(q);
        int32 offset = 0;
        ParamValue v = 0;
        q->vtbl->getPoint(q, m - 1, &offset, &v);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(q->vtbl->getParameterId(q));
    }
}

// An empty list, as with fixed settings: the count alone.
void BM_step_queue_count_empty(benchmark::State& state) {
    host::ParameterChanges changes;
    IParameterChanges* c = changes.changes();
    for (auto _ : state) benchmark::DoNotOptimize(c->vtbl->getParameterCount(c));
}

void BM_step_record_of_id(benchmark::State& state) {
    ParamID id = parameterIdFeedback;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(parameterRecordOfId(id));
    }
}

// -------------------------------------------------------------- mapping

void BM_step_rate_map_to_plain(benchmark::State& state) {
    const std::vector<double> x = rateValues();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameterMapToPlain(parameterInData[0], x[i++ % x.size()]));
    }
}

// What a change takes: the stored float, with the cheaper exponential.
void BM_step_rate_stored_of_normalized(benchmark::State& state) {
    const std::vector<double> x = rateValues();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(parameterStoredOfNormalized(parameterInData[0], x[i++ % x.size()]));
}

void BM_step_adjust_plain(benchmark::State& state) {
    const std::vector<double> x = rateValues();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameterAdjustPlain(parameterInData[0], 10.0 * x[i++ % x.size()]));
    }
}

// ---------------------------------------------------------------- engine

struct Engine {
    engine e;
    std::vector<float> mem;
    Engine() {
        engine_init(&e);
        engine_set_parameter(&e, engine_param_rate, 5.0f);
        engine_set_parameter(&e, engine_param_amount, 100.0f);
        engine_set_parameter(&e, engine_param_feedback, 60.0f);
        engine_set_sample_rate(&e, 48000.0f);
        mem.resize(engine_mem_req(&e) / sizeof(float));
        engine_mem_set(&e, mem.data());
        engine_reset(&e);
    }
};

// A Rate change as the engine takes it: the set, and the control-rate update
// the next engine_process makes (a zero-sample block runs only that).
void BM_step_engine_rate_change(benchmark::State& state) {
    Engine en;
    const float rates[2] = {5.0f, 5.1f};
    std::uint64_t k = 0;
    for (auto _ : state) {
        engine_set_parameter(&en.e, engine_param_rate, rates[k++ % 2]);
        engine_process(&en.e, nullptr, nullptr, 0);
        benchmark::ClobberMemory();
    }
}

void BM_step_finite_check(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    std::vector<float> y(n, 0.25f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine_block_finite(y.data(), n));
        benchmark::ClobberMemory();
    }
}

// The engine without its memory block (after a failed activation).
void BM_step_zero_engine_no_memory(benchmark::State& state) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    engine e;
    engine_init(&e);
    engine_set_sample_rate(&e, 48000.0f);
    std::vector<float> in(n), out(n);
    const float* x[1] = {in.data()};
    float* y[1] = {out.data()};
    for (auto _ : state) {
        engine_process(&e, x, y, n);
        benchmark::ClobberMemory();
    }
}

// The engine over a block of range(0) samples: what process wraps.
void engineBlock(benchmark::State& state, bool rateChange) {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    Engine en;
    std::vector<float> in(n * 64), out(n);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    for (float& v : in) v = d(rng);
    const float rates[2] = {5.0f, 5.1f};
    std::uint64_t k = 0;
    withCsr(true, [&] {
        for (auto _ : state) {
            if (rateChange) engine_set_parameter(&en.e, engine_param_rate, rates[k % 2]);
            const float* x[1] = {in.data() + (k % 64) * n};
            float* y[1] = {out.data()};
            engine_process(&en.e, x, y, n);
            benchmark::ClobberMemory();
            ++k;
        }
    });
}
void BM_block_engine_alone(benchmark::State& state) { engineBlock(state, false); }
void BM_block_engine_alone_rate_change(benchmark::State& state) { engineBlock(state, true); }

// -------------------------------------------------------------- processor

struct Processor {
    void* obj = nullptr;
    plugin* p = nullptr;
    void* audio = nullptr;
    explicit Processor(bool bothBuses) {
        factory.vtbl->createInstance(&factory, dataPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj);
        p = pluginOfComponent(obj);
        pluginInitialize(obj, &host::hostContext);
        ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
        audio = &p->vtblIAudioProcessor;
        p->vtblIAudioProcessor->setupProcessing(audio, &setup);
        pluginActivateBus(obj, kAudio, kInput, 0, 1);
        pluginActivateBus(obj, kAudio, kOutput, 0, bothBuses ? 1 : 0);
        pluginSetActive(obj, 1);
        host::ParameterChanges settings;
        settings.add(parameterIdRate).add(0, parameterMapToNormalized(parameterInData[0], 5.0));
        settings.add(parameterIdAmount).add(0, 1.0);
        settings.add(parameterIdFeedback).add(0, parameterMapToNormalized(parameterInData[2], 60.0));
        host::ProcessBuffers buf({1}, {1}, 1);
        p->vtblIAudioProcessor->process(audio, &buf.block(0, settings.changes()));
    }
    ~Processor() {
        pluginTerminate(obj);
        p->vtblIComponent->release(obj);
    }
};

// A block of range(0) samples through process, the host not flushing.
void processorBlock(benchmark::State& state, bool rateChange, bool bothBuses) {
    const auto n = static_cast<int32>(state.range(0));
    Processor pr(bothBuses);
    host::ParameterChanges none, rates[2];
    rates[0].add(parameterIdRate).add(0, parameterMapToNormalized(parameterInData[0], 5.0));
    rates[1].add(parameterIdRate).add(0, parameterMapToNormalized(parameterInData[0], 5.1));
    host::ProcessBuffers buf({1}, {1}, n);
    std::uint64_t k = 0;
    withCsr(false, [&] {
        for (auto _ : state) {
            ProcessData& d = buf.block(n, rateChange ? rates[k % 2].changes() : none.changes());
            pr.p->vtblIAudioProcessor->process(pr.audio, &d);
            benchmark::ClobberMemory();
            ++k;
        }
    });
}
void BM_block_process(benchmark::State& state) { processorBlock(state, false, true); }
void BM_block_process_rate_change(benchmark::State& state) { processorBlock(state, true, true); }
// Output bus off at activation: process writes silence (writeSilence).
void BM_block_process_silence(benchmark::State& state) { processorBlock(state, false, false); }

}  // namespace

BENCHMARK(BM_step_mxcsr_read);
BENCHMARK(BM_step_flush_pair);
BENCHMARK(BM_step_flush_pair_host_flushes);
BENCHMARK(BM_step_lock_take_release);
BENCHMARK(BM_step_queue_calls);
BENCHMARK(BM_step_queue_count_empty);
BENCHMARK(BM_step_record_of_id);
BENCHMARK(BM_step_rate_map_to_plain);
BENCHMARK(BM_step_adjust_plain);
BENCHMARK(BM_step_rate_stored_of_normalized);
BENCHMARK(BM_step_engine_rate_change);
BENCHMARK(BM_step_finite_check)->Arg(32)->Arg(256);
BENCHMARK(BM_step_zero_engine_no_memory)->Arg(32);
BENCHMARK(BM_block_engine_alone)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_block_engine_alone_rate_change)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_block_process)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_block_process_rate_change)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_block_process_silence)->Arg(32);
