// "clap.state" of the mono plug-in: the VST 3 module's 12 bytes through the
// shared codec. A host's stream may take or give any number of bytes per
// call, so both directions loop; a stream that is empty, short, longer than
// a state, fails, or holds a value that is not finite is refused with
// nothing changed.
#include <bit>
#include <cmath>

#include "clap/mono.h"
#include "clap_abi/params.h"
#include "clap_abi/state.h"
#include "data/state_codec.h"

using namespace clap;

namespace {

bool save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    const MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || stream == nullptr || stream->write == nullptr) return false;
    if (!s->host.onMainThread()) s->host.report(CLAP_LOG_HOST_MISBEHAVING, "state.save called off the main thread");
    float values[parameterCount];
    monoCurrentValues(s, values);
    unsigned char bytes[stateSize];
    stateEncode(values, bytes);
    std::size_t done = 0;
    while (done < stateSize) {
        const std::uint64_t left = stateSize - done;
        const std::int64_t n = stream->write(stream, bytes + done, left);
        // 0 would loop for ever; -1 is the stream's error.
        if (n <= 0 || static_cast<std::uint64_t>(n) > left) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads at most one byte more than a state, which is enough to refuse a
// longer stream; the rest is left unread.
bool readAll(const clap_istream_t* stream, unsigned char (&bytes)[stateSize + 1], std::size_t* length) {
    std::size_t done = 0;
    while (done < sizeof bytes) {
        const std::uint64_t room = sizeof bytes - done;
        const std::int64_t n = stream->read(stream, bytes + done, room);
        if (n == 0) break;
        if (n < 0 || static_cast<std::uint64_t>(n) > room) return false;
        done += static_cast<std::size_t>(n);
    }
    *length = done;
    return true;
}

bool load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || stream == nullptr || stream->read == nullptr) return false;
    const bool mainThread = s->host.onMainThread();
    if (!mainThread) s->host.report(CLAP_LOG_HOST_MISBEHAVING, "state.load called off the main thread");
    unsigned char bytes[stateSize + 1];
    std::size_t length = 0;
    float values[parameterCount];
    if (!readAll(stream, bytes, &length) || !stateDecode(bytes, length, values)) return false;
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    std::uint32_t w[parameterCount + 1];
    float reach = 0.0f;
    for (std::size_t k = 0; k < parameterCount; ++k) {
        s->loadedValues[k] =
            static_cast<float>(parameterAdjustPlain(parameterInData[k], static_cast<double>(values[k])));
        w[k] = std::bit_cast<std::uint32_t>(s->loadedValues[k]);
        if (parameterInData[k].index == engine_param_feedback) {
            reach = std::fabs(engine_feedback_gain(s->loadedValues[k]));
        }
    }
    // The owner takes it at its next block, flush or activation.
    const std::uint32_t number = s->loads.load(std::memory_order_relaxed) + 1;
    w[parameterCount] = number;
    s->loaded.write(w);
    s->loadedBound.store(std::bit_cast<std::uint32_t>(reach), std::memory_order_release);
    s->loads.store(number, std::memory_order_release);
    // The host's rescan is a main-thread call.
    if (mainThread) s->host.rescanParams(CLAP_PARAM_RESCAN_VALUES);
    return true;
}

}  // namespace

const clap_plugin_state_t monoState = {.save = save, .load = load};
