// "clap.state" (definitions of ClapPluginOf<K>, clap/plugin_of.h): the
// product's VST 3 state bytes through its codec. A host's stream may take or
// give any number of bytes per call, so both directions loop; a stream that
// is empty, short, longer than a state, fails, or holds what the codec
// refuses or a value that is not finite is refused with nothing changed.
#pragma once

#include <bit>
#include <cmath>

#include "clap/plugin_of.h"
#include "data/parameters.h"
#include "dsp/engine.h"

namespace clap_plugin_detail {

template <class K>
bool stateSave(const clap::clap_plugin_t* plugin, const clap::clap_ostream_t* stream) {
    const ClapPlugin<K>* s = ClapPluginOf<K>::of(plugin);
    if (s == nullptr || stream == nullptr || stream->write == nullptr) return false;
    if (!s->host.onMainThread())
        s->host.report(clap::CLAP_LOG_HOST_MISBEHAVING, "state.save called off the main thread");
    float values[K::parameterCount];
    ClapPluginOf<K>::currentValues(s, values);
    unsigned char bytes[K::stateSize];
    K::stateEncode(values, bytes);
    std::size_t done = 0;
    while (done < K::stateSize) {
        const std::uint64_t left = K::stateSize - done;
        const std::int64_t n = stream->write(stream, bytes + done, left);
        // 0 would loop for ever; -1 is the stream's error.
        if (n <= 0 || static_cast<std::uint64_t>(n) > left) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads at most one byte more than a state, which is enough to refuse a
// longer stream; the rest is left unread.
template <std::size_t size>
bool readAll(const clap::clap_istream_t* stream, unsigned char (&bytes)[size], std::size_t* length) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t room = size - done;
        const std::int64_t n = stream->read(stream, bytes + done, room);
        if (n == 0) break;
        if (n < 0 || static_cast<std::uint64_t>(n) > room) return false;
        done += static_cast<std::size_t>(n);
    }
    *length = done;
    return true;
}

template <class K>
bool stateLoad(const clap::clap_plugin_t* plugin, const clap::clap_istream_t* stream) {
    ClapPlugin<K>* s = ClapPluginOf<K>::of(plugin);
    if (s == nullptr || stream == nullptr || stream->read == nullptr) return false;
    const bool mainThread = s->host.onMainThread();
    if (!mainThread) s->host.report(clap::CLAP_LOG_HOST_MISBEHAVING, "state.load called off the main thread");
    unsigned char bytes[K::stateSize + 1];
    std::size_t length = 0;
    float values[K::parameterCount];
    if (!readAll(stream, bytes, &length) || !K::stateDecode(bytes, length, values)) return false;
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    const ParameterInData* records = K::table().data;
    std::uint32_t w[ClapPlugin<K>::words];
    float reach = 0.0f;
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        s->loadedValues[k] = static_cast<float>(parameterAdjustPlain(records[k], static_cast<double>(values[k])));
        w[k] = std::bit_cast<std::uint32_t>(s->loadedValues[k]);
        if (records[k].index == engine_param_feedback) reach = std::fabs(engine_feedback_gain(s->loadedValues[k]));
    }
    // The owner takes it at its next block, flush or activation.
    const std::uint32_t number = s->loads.load(std::memory_order_relaxed) + 1;
    w[K::parameterCount] = number;
    s->loaded.write(w);
    s->loadedBound.store(std::bit_cast<std::uint32_t>(reach), std::memory_order_release);
    s->loads.store(number, std::memory_order_release);
    // The host's rescan is a main-thread call.
    if (mainThread) s->host.rescanParams(clap::CLAP_PARAM_RESCAN_VALUES);
    return true;
}

}  // namespace clap_plugin_detail

template <class K>
const clap::clap_plugin_state_t ClapPluginOf<K>::state = {
    .save = clap_plugin_detail::stateSave<K>,
    .load = clap_plugin_detail::stateLoad<K>,
};
