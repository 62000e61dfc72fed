// The owner's side of the mono plug-in: process, params.flush, and the
// values and tail it shares with the main thread.
//
// A block is split at each parameter event's time: every part runs through
// engine_process_block (denormals flushed, reset on a non-finite output) and
// starts with the changes at its first sample, exactly as a VST 3 block that
// begins there with those changes at offset 0. So a block whose events all
// lie at time 0 gives the VST 3 module's bits for the same changes, and one
// with events inside gives the VST 3 module's bits for blocks split there.
#include <bit>
#include <cmath>
#include <cstring>

#include "clap/events.h"
#include "clap/mono.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"

using namespace clap;

namespace {

constexpr std::size_t loadWord = parameterCount;  // the load number's word in a snapshot

float* channelOf(const clap_audio_buffer_t* ports, std::uint32_t count, std::uint32_t c) {
    if (ports == nullptr || count == 0 || ports[0].data32 == nullptr || c >= ports[0].channel_count) return nullptr;
    return ports[0].data32[c];
}

// One past the last sample that is not a zero (of either sign); 0 when the
// block is silent.
std::uint32_t soundEnd(const float* x, std::uint32_t n) {
    for (std::uint32_t i = n; i > 0; --i) {
        if ((std::bit_cast<std::uint32_t>(x[i - 1]) & 0x7FFFFFFFu) != 0) return i;
    }
    return 0;
}

bool constant(const float* y, std::uint32_t n) {
    std::uint32_t differ = 0;
    const std::uint32_t first = n == 0 ? 0 : std::bit_cast<std::uint32_t>(y[0]);
    for (std::uint32_t i = 0; i < n; ++i) differ |= std::bit_cast<std::uint32_t>(y[i]) ^ first;
    return differ == 0;
}

std::uint64_t maskOf(std::uint32_t channels) {
    return channels >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << channels) - 1;
}

// Every output channel the host passed: the main port's first channel holds
// y (null: zeros), its other channels a copy, any further port zeros. The
// constant mask is written for every port, every block.
void finishOutputs(const clap_process_t* pr, const float* y, std::uint32_t n) {
    if (pr->audio_outputs == nullptr) return;
    const bool yConstant = y == nullptr || constant(y, n);
    for (std::uint32_t p = 0; p < pr->audio_outputs_count; ++p) {
        clap_audio_buffer_t& port = pr->audio_outputs[p];
        const bool mainPort = p == 0 && y != nullptr;
        port.constant_mask = !mainPort || yConstant ? maskOf(port.channel_count) : 0;
        if (port.data32 == nullptr) continue;
        for (std::uint32_t c = 0; c < port.channel_count; ++c) {
            float* ch = port.data32[c];
            if (ch == nullptr || ch == y) continue;
            if (mainPort) {
                std::memcpy(ch, y, sizeof(float) * n);
            } else {
                std::memset(ch, 0, sizeof(float) * n);
            }
        }
    }
}

void run(MonoPlugin* s, const float* in, float* out, std::uint32_t from, std::uint32_t to) {
    const float* x[1] = {in + from};
    float* y[1] = {out + from};
    engine_process_block(&s->engine, x, y, to - from);
}

std::uint32_t bitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace

// ------------------------------------------------------------ the values

void monoApply(MonoPlugin* s, clap_id id, double value) {
    if (id >= parameterCount) return;
    const ParameterInData& record = parameterInData[id];
    // A NaN would poison the delay memory and every later saved state.
    const float f = parameterStoredOfNormalized(record, value);
    if (std::isnan(f) || f == s->parameters[id]) return;
    s->parameters[id] = f;
    engine_set_parameter(&s->engine, record.index, f);
    s->unpublished = true;
}

void monoAdoptLoad(MonoPlugin* s) {
    std::uint32_t w[parameterCount + 1];
    if (!s->loaded.tryRead(w) || w[loadWord] == s->adoptedLoad) return;
    // Every value as loaded, as the VST 3 processor takes a state: a -0 that
    // replaces a +0 is kept.
    for (std::size_t k = 0; k < parameterCount; ++k) {
        s->parameters[k] = std::bit_cast<float>(w[k]);
        engine_set_parameter(&s->engine, parameterInData[k].index, s->parameters[k]);
    }
    s->adoptedLoad = w[loadWord];
    s->unpublished = true;
}

bool monoPublish(MonoPlugin* s, bool always) {
    if (always || s->unpublished) {
        std::uint32_t w[parameterCount + 1];
        for (std::size_t k = 0; k < parameterCount; ++k) w[k] = bitsOf(s->parameters[k]);
        w[loadWord] = s->adoptedLoad;
        s->published.write(w);
        s->unpublished = false;
    }
    bool tailChanged = false;
    const float reach = engine_feedback_reach(&s->engine);
    if (always || bitsOf(reach) != bitsOf(s->feedbackBound)) {
        // The tail's logarithm only when the feedback gain bound moved.
        const std::uint32_t samples = engine_tail_count(reach, s->sampleRate);
        tailChanged = samples != s->tailSamples;
        s->tailSamples = samples;
        s->feedbackBound = reach;
        s->publishedBound.store(bitsOf(reach), std::memory_order_release);
    }
    // After the bound: a reader that sees the load taken sees its bound.
    s->loadsTaken.store(s->adoptedLoad, std::memory_order_release);
    return tailChanged;
}

void monoCurrentValues(const MonoPlugin* s, float values[parameterCount]) {
    std::uint32_t w[parameterCount + 1];
    s->published.read(w);
    const bool pending = w[loadWord] != s->loads.load(std::memory_order_relaxed);
    for (std::size_t k = 0; k < parameterCount; ++k)
        values[k] = pending ? s->loadedValues[k] : std::bit_cast<float>(w[k]);
}

std::uint32_t monoTail(const MonoPlugin* s) {
    const std::uint32_t taken = s->loadsTaken.load(std::memory_order_acquire);
    float reach = std::bit_cast<float>(s->publishedBound.load(std::memory_order_acquire));
    if (s->loads.load(std::memory_order_acquire) != taken) {
        // The engine's gain will move from where it is to the loaded one.
        const float loaded = std::bit_cast<float>(s->loadedBound.load(std::memory_order_acquire));
        if (loaded > reach) reach = loaded;
    }
    return engine_tail_count(reach, s->sampleRate);
}

// ------------------------------------------------------------- process

std::int32_t monoProcess(const clap_plugin_t* plugin, const clap_process_t* pr) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || pr == nullptr) return CLAP_PROCESS_ERROR;
    const std::uint32_t n = pr->frames_count;
    const float* in = channelOf(pr->audio_inputs, pr->audio_inputs_count, 0);
    float* out = channelOf(pr->audio_outputs, pr->audio_outputs_count, 0);
    if (!s->active || !s->processing || s->mem == nullptr) {
        finishOutputs(pr, nullptr, n);
        return CLAP_PROCESS_ERROR;
    }
    const fp_env_state fp = fp_env_flush_denormals();
    monoAdoptLoad(s);
    // Without both main channels the changes still land, and every output
    // the host gave gets silence.
    const bool buffers = in != nullptr && out != nullptr;
    // Looked at before the engine writes: the buffers may be one.
    const std::uint32_t sound = buffers ? soundEnd(in, n) : 0;

    const clap_input_events_t* events = pr->in_events;
    const std::uint32_t count = eventCount(events);
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamEvent e;
        if (!paramEventAt(events, i, &e)) continue;
        // Hosts send events in time order; one out of order or past the end
        // lands where the block has got to, or after its last sample.
        const std::uint32_t t = e.time < at ? at : (e.time > n ? n : e.time);
        if (t > at && buffers) run(s, in, out, at, t);
        at = t;
        monoApply(s, e.id, e.value);
    }
    if (at < n && buffers) run(s, in, out, at, n);
    finishOutputs(pr, buffers ? out : nullptr, n);

    if (monoPublish(s, false)) s->host.tailChanged();

    std::int32_t status = CLAP_PROCESS_ERROR;
    if (buffers && sound > 0) {
        s->quietRun = n - sound;
        status = CLAP_PROCESS_CONTINUE;
    } else if (buffers) {
        s->quietRun = s->quietRun > UINT64_MAX - n ? UINT64_MAX : s->quietRun + n;
        // Quiet input: the ring dies away over the tail, then nothing is left
        // to hear until the input or the values change.
        status = s->quietRun >= s->tailSamples ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_TAIL;
    }
    fp_env_restore(fp);
    return status;
}

// ---------------------------------------------------------- params.flush

// The events in order, their times aside; under the same floating-point
// setting as a block, so that a value lands as process would land it.
void monoFlush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t*) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr) return;
    if (!s->active && !s->host.onMainThread()) {
        s->host.report(CLAP_LOG_HOST_MISBEHAVING, "params.flush called off the main thread while inactive");
    }
    const fp_env_state fp = fp_env_flush_denormals();
    monoAdoptLoad(s);
    const std::uint32_t count = eventCount(in);
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamEvent e;
        if (paramEventAt(in, i, &e)) monoApply(s, e.id, e.value);
    }
    monoPublish(s, false);
    fp_env_restore(fp);
}
