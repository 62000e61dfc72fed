// The owner's side of the plug-in: process, params.flush, and the values
// and tail it shares with the main thread (definitions of ClapPluginOf<K>,
// clap/plugin_of.h).
//
// A block is split at each parameter event's time: every part runs through
// the engine's block rule (denormals flushed, reset on a non-finite output)
// and starts with the changes at its first sample, exactly as a VST 3 block
// that begins there with those changes at offset 0. So a block whose events
// all lie at time 0 gives the VST 3 module's bits for the same changes, and
// one with events inside gives the VST 3 module's bits for blocks split
// there.
#pragma once

#include <bit>
#include <cmath>
#include <cstring>

#include "clap/events.h"
#include "clap/plugin_of.h"
#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/fp_env.h"

namespace clap_plugin_detail {

// The main port's channels 0 to n - 1, all of them or none (null).
template <std::uint32_t n>
bool mainChannels(const clap::clap_audio_buffer_t* ports, std::uint32_t count, float* (&ch)[n]) {
    if (ports == nullptr || count == 0 || ports[0].data32 == nullptr || ports[0].channel_count < n) return false;
    for (std::uint32_t c = 0; c < n; ++c) {
        ch[c] = ports[0].data32[c];
        if (ch[c] == nullptr) return false;
    }
    return true;
}

// One past the last sample that is not a zero (of either sign); 0 when the
// block is silent.
inline std::uint32_t soundEnd(const float* x, std::uint32_t n) {
    for (std::uint32_t i = n; i > 0; --i) {
        if ((std::bit_cast<std::uint32_t>(x[i - 1]) & 0x7FFFFFFFu) != 0) return i;
    }
    return 0;
}

inline bool constant(const float* y, std::uint32_t n) {
    std::uint32_t differ = 0;
    const std::uint32_t first = n == 0 ? 0 : std::bit_cast<std::uint32_t>(y[0]);
    for (std::uint32_t i = 0; i < n; ++i) differ |= std::bit_cast<std::uint32_t>(y[i]) ^ first;
    return differ == 0;
}

// Every output channel the host passed: the main port's first channels hold
// y (null: zeros), a mono output is copied to the port's other channels, any
// other channel gets zeros. The constant mask is written for every port,
// every block.
template <std::uint32_t n>
void finishOutputs(const clap::clap_process_t* pr, float* const* y, std::uint32_t frames) {
    if (pr->audio_outputs == nullptr) return;
    bool yConstant[n];
    for (std::uint32_t c = 0; c < n; ++c) yConstant[c] = y == nullptr || constant(y[c], frames);
    for (std::uint32_t p = 0; p < pr->audio_outputs_count; ++p) {
        clap::clap_audio_buffer_t& port = pr->audio_outputs[p];
        const bool mainPort = p == 0 && y != nullptr;
        std::uint64_t mask = 0;
        for (std::uint32_t c = 0; c < port.channel_count; ++c) {
            // The output this channel carries: one of the flanger's, or none.
            const std::uint32_t from = c < n ? c : 0;
            const bool carries = mainPort && (c < n || n == 1);
            if ((!carries || yConstant[from]) && c < 64) mask |= std::uint64_t{1} << c;
            float* ch = port.data32 == nullptr ? nullptr : port.data32[c];
            if (ch == nullptr || (carries && ch == y[from])) continue;
            if (carries) {
                std::memcpy(ch, y[from], sizeof(float) * frames);
            } else {
                std::memset(ch, 0, sizeof(float) * frames);
            }
        }
        port.constant_mask = mask;
    }
}

inline std::uint32_t bitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace clap_plugin_detail

// ------------------------------------------------------------ the values

template <class K>
void ClapPluginOf<K>::apply(Plugin* s, clap::clap_id id, double value) {
    const int position = K::positionOf(id);
    if (position < 0) return;
    const ParameterTable& table = K::table();
    const std::size_t k = table.infoToData[position];
    const ParameterInData& record = table.data[k];
    // A NaN would poison the delay memory and every later saved state.
    const float f = parameterStoredOfNormalized(record, value);
    if (std::isnan(f) || f == s->parameters[k]) return;
    s->parameters[k] = f;
    K::engineSetParameter(&s->engine, record.index, f);
    s->unpublished = true;
}

template <class K>
void ClapPluginOf<K>::adoptLoad(Plugin* s) {
    std::uint32_t w[Plugin::words];
    if (!s->loaded.tryRead(w) || w[K::parameterCount] == s->adoptedLoad) return;
    // Every value as loaded, as the VST 3 processor takes a state: a -0 that
    // replaces a +0 is kept.
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        s->parameters[k] = std::bit_cast<float>(w[k]);
        K::engineSetParameter(&s->engine, K::table().data[k].index, s->parameters[k]);
    }
    s->adoptedLoad = w[K::parameterCount];
    s->unpublished = true;
}

template <class K>
bool ClapPluginOf<K>::publish(Plugin* s, bool always) {
    using clap_plugin_detail::bitsOf;
    if (always || s->unpublished) {
        std::uint32_t w[Plugin::words];
        for (std::size_t k = 0; k < K::parameterCount; ++k) w[k] = bitsOf(s->parameters[k]);
        w[K::parameterCount] = s->adoptedLoad;
        s->published.write(w);
        s->unpublished = false;
    }
    bool tailChanged = false;
    const float reach = K::engineFeedbackReach(&s->engine);
    if (always || bitsOf(reach) != bitsOf(s->feedbackBound)) {
        // The tail's logarithm only when the feedback's reach moved.
        const std::uint32_t samples = engine_tail_count(reach, s->sampleRate);
        tailChanged = samples != s->tailSamples;
        s->tailSamples = samples;
        s->feedbackBound = reach;
        s->publishedBound.store(bitsOf(reach), std::memory_order_release);
    }
    // After the reach: a reader that sees the load taken sees its reach.
    s->loadsTaken.store(s->adoptedLoad, std::memory_order_release);
    return tailChanged;
}

template <class K>
void ClapPluginOf<K>::currentValues(const Plugin* s, float values[K::parameterCount]) {
    std::uint32_t w[Plugin::words];
    s->published.read(w);
    const bool pending = w[K::parameterCount] != s->loads.load(std::memory_order_relaxed);
    for (std::size_t k = 0; k < K::parameterCount; ++k)
        values[k] = pending ? s->loadedValues[k] : std::bit_cast<float>(w[k]);
}

template <class K>
std::uint32_t ClapPluginOf<K>::tail(const Plugin* s) {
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

template <class K>
std::int32_t ClapPluginOf<K>::process(const clap::clap_plugin_t* plugin, const clap::clap_process_t* pr) {
    using namespace clap_plugin_detail;
    constexpr std::uint32_t channels = K::channels;
    Plugin* s = of(plugin);
    if (s == nullptr || pr == nullptr) return clap::CLAP_PROCESS_ERROR;
    const std::uint32_t n = pr->frames_count;
    float* in[channels] = {};
    float* out[channels] = {};
    // Without every main channel the changes still land, and every output
    // the host gave gets silence.
    const bool buffers = mainChannels(pr->audio_inputs, pr->audio_inputs_count, in) &&
                         mainChannels(pr->audio_outputs, pr->audio_outputs_count, out);
    if (!s->active || !s->processing || s->mem == nullptr) {
        finishOutputs<channels>(pr, nullptr, n);
        return clap::CLAP_PROCESS_ERROR;
    }
    const fp_env_state fp = fp_env_flush_denormals();
    adoptLoad(s);
    // Looked at before the engine writes: the buffers may be one.
    std::uint32_t sound = 0;
    for (std::uint32_t c = 0; c < channels && buffers; ++c) {
        const std::uint32_t end = soundEnd(in[c], n);
        if (end > sound) sound = end;
    }

    auto run = [&](std::uint32_t from, std::uint32_t to) {
        const float* x[channels];
        float* y[channels];
        for (std::uint32_t c = 0; c < channels; ++c) {
            x[c] = in[c] + from;
            y[c] = out[c] + from;
        }
        K::engineProcess(&s->engine, x, y, to - from);
    };
    const clap::clap_input_events_t* events = pr->in_events;
    const std::uint32_t count = eventCount(events);
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamEvent e;
        if (!paramEventAt(events, i, &e)) continue;
        // Hosts send events in time order; one out of order or past the end
        // lands where the block has got to, or after its last sample.
        const std::uint32_t t = e.time < at ? at : (e.time > n ? n : e.time);
        if (t > at && buffers) run(at, t);
        at = t;
        apply(s, e.id, e.value);
    }
    if (at < n && buffers) run(at, n);
    finishOutputs<channels>(pr, buffers ? out : nullptr, n);

    if (publish(s, false)) s->host.tailChanged();

    std::int32_t status = clap::CLAP_PROCESS_ERROR;
    if (buffers && sound > 0) {
        s->quietRun = n - sound;
        status = clap::CLAP_PROCESS_CONTINUE;
    } else if (buffers) {
        s->quietRun = s->quietRun > UINT64_MAX - n ? UINT64_MAX : s->quietRun + n;
        // Quiet input: the ring dies away over the tail, then nothing is left
        // to hear until the input or the values change.
        status = s->quietRun >= s->tailSamples ? clap::CLAP_PROCESS_SLEEP : clap::CLAP_PROCESS_TAIL;
    }
    fp_env_restore(fp);
    return status;
}

// ---------------------------------------------------------- params.flush

// The events in order, their times aside; under the same floating-point
// setting as a block, so that a value lands as process would land it.
template <class K>
void ClapPluginOf<K>::flush(const clap::clap_plugin_t* plugin, const clap::clap_input_events_t* in,
                            const clap::clap_output_events_t*) {
    Plugin* s = of(plugin);
    if (s == nullptr) return;
    if (!s->active && !s->host.onMainThread()) {
        s->host.report(clap::CLAP_LOG_HOST_MISBEHAVING, "params.flush called off the main thread while inactive");
    }
    const fp_env_state fp = fp_env_flush_denormals();
    adoptLoad(s);
    const std::uint32_t count = eventCount(in);
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamEvent e;
        if (paramEventAt(in, i, &e)) apply(s, e.id, e.value);
    }
    publish(s, false);
    fp_env_restore(fp);
}
