// The CLAP plug-ins (mono and stereo) as a host can drive them: parameter
// events of any space, type, id, time and value through params.flush and
// through process, and state loads over any stream (any bytes, read a few
// at a time, failing part-way). A load takes exactly a whole, finite state
// of the plug-in's format, limited to the ranges; anything else is refused
// and changes nothing. Whatever the events were, the state saved after them
// is in range and loads again, and a block's output is finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "clap/factory.h"
#include "clap/mono.h"
#include "clap/stereo.h"
#include "clap_abi/params.h"
#include "clap_abi/state.h"
#include "clap_host/events.h"
#include "clap_host/host.h"
#include "clap_host/instance.h"
#include "clap_host/streams.h"
#include "data/parameters.h"
#include "fuzz/fuzz_check.h"

using namespace clap;

namespace {

template <class K>
std::vector<std::uint8_t> save(const clap_plugin_t* p, const clap_plugin_state_t* state) {
    clap_host::OutStream out(1 + (K::stateSize % 5));
    fuzz::check(state->save(p, out.stream()), "state.save succeeds");
    fuzz::check(out.bytes.size() == K::stateSize, "state.save writes one whole state");
    return out.bytes;
}

// Events as a host may hand them: mostly parameter values of the core
// space, sometimes of another space or type, an id past the last, a null
// slot, any time and any value.
template <class K>
void drawEvents(FuzzedDataProvider& in, clap_host::EventList& list) {
    const int count = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t shape = in.ConsumeIntegral<std::uint8_t>();
        if (shape % 16 == 0) {
            list.addNull();
            continue;
        }
        const auto id = in.ConsumeIntegralInRange<clap_id>(0, K::parameterCount + 1);
        const double value = shape % 4 == 0 ? in.ConsumeFloatingPoint<double>() : in.ConsumeProbability<double>();
        clap_event_param_value_t e = clap_host::paramValue(in.ConsumeIntegralInRange<std::uint32_t>(0, 80), id, value);
        if (shape % 16 == 1) e.header.space_id = in.ConsumeIntegral<std::uint16_t>();
        if (shape % 16 == 2) e.header.type = in.ConsumeIntegral<std::uint16_t>();
        list.add(e);
    }
}

// Whether a stream of these bytes, failing once failAt bytes have passed
// (never when negative), hands the plug-in one whole state of K's format.
template <class K>
bool isWholeState(const std::vector<std::uint8_t>& bytes, std::int64_t failAt, float values[K::parameterCount]) {
    if (bytes.size() != K::stateSize) return false;
    // The read after the last byte must answer 0, not the failure.
    if (failAt >= 0 && failAt <= static_cast<std::int64_t>(K::stateSize)) return false;
    if (!K::stateDecode(bytes.data(), bytes.size(), values)) return false;
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        if (!std::isfinite(values[k])) return false;
    }
    return true;
}

template <class K>
void run(FuzzedDataProvider& in) {
    clap_host::Host host(in.ConsumeBool() ? clap_host::Offers::all() : clap_host::Offers::none());
    host.setAudioThread(std::this_thread::get_id());
    const clap_plugin_t* p = clapFactory.create_plugin(&clapFactory, host.host(), K::descriptor().id);
    fuzz::check(p != nullptr && p->init(p), "the factory makes the plug-in and init succeeds");
    const auto* state = static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
    const auto* params = static_cast<const clap_plugin_params_t*>(p->get_extension(p, CLAP_EXT_PARAMS));
    fuzz::check(state != nullptr && params != nullptr, "the plug-in has state and params");

    // Events first, so that the state a refused load must keep is any state.
    clap_host::EventList events;
    drawEvents<K>(in, events);
    clap_host::OutputList outEvents;
    params->flush(p, events.list(), in.ConsumeBool() ? outEvents.list() : nullptr);
    const std::vector<std::uint8_t> before = save<K>(p, state);
    float values[K::parameterCount];
    fuzz::check(K::stateDecode(before.data(), before.size(), values), "a saved state decodes");
    for (std::size_t k = 0; k < K::parameterCount; ++k) {
        // In range as a float: a limit narrowed to float may lie just past its double.
        const double v = static_cast<double>(values[k]);
        fuzz::check(std::isfinite(v) && static_cast<float>(parameterAdjustPlain(K::table().data[k], v)) == values[k],
                    "every value after the events is finite and in range");
    }

    const std::int64_t failAt = in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange<std::int64_t>(0, 2 * K::stateSize);
    const std::uint64_t chunk = in.ConsumeIntegralInRange<std::uint64_t>(0, 9);
    std::vector<std::uint8_t> bytes =
        in.ConsumeBool()
            ? before
            : in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 2 * K::stateSize + 2));
    if (!bytes.empty() && in.ConsumeBool()) bytes[in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1)] ^= 0x80;
    clap_host::InStream stream(bytes, chunk, failAt);
    const bool loaded = state->load(p, stream.stream());
    float offered[K::parameterCount];
    const bool taken = isWholeState<K>(bytes, failAt, offered);
    fuzz::check(loaded == taken, "state.load takes exactly a whole, finite state of the format");

    const std::vector<std::uint8_t> after = save<K>(p, state);
    if (taken) {
        float limited[K::parameterCount];
        for (std::size_t k = 0; k < K::parameterCount; ++k)
            limited[k] = static_cast<float>(parameterAdjustPlain(K::table().data[k], static_cast<double>(offered[k])));
        unsigned char want[K::stateSize];
        K::stateEncode(limited, want);
        fuzz::check(std::memcmp(after.data(), want, K::stateSize) == 0, "a taken state is saved back limited");
    } else {
        fuzz::check(after == before, "a refused state changes nothing");
    }
    clap_host::InStream again(after);
    fuzz::check(state->load(p, again.stream()), "a saved state loads again");

    // One block with events inside it, at any time, in any order.
    const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    const double rate = rates[in.ConsumeIntegralInRange<int>(0, 4)];
    const auto frames = in.ConsumeIntegralInRange<std::uint32_t>(1, 64);
    if (in.ConsumeBool() && p->activate(p, rate, 1, 64)) {
        fuzz::check(p->start_processing(p), "start_processing succeeds");
        clap_host::Buffers buffers({K::channels}, {K::channels}, 64);
        for (std::uint32_t c = 0; c < K::channels; ++c) {
            for (std::uint32_t i = 0; i < frames; ++i)
                buffers.in(0, c)[i] = static_cast<float>(in.ConsumeIntegralInRange<int>(-1000, 1000)) / 1000.0f;
        }
        clap_host::EventList blockEvents;
        drawEvents<K>(in, blockEvents);
        const std::int32_t status = p->process(p, &buffers.block(frames, blockEvents.list(), outEvents.list()));
        fuzz::check(status != CLAP_PROCESS_ERROR, "process takes the block");
        for (std::uint32_t c = 0; c < K::channels; ++c) {
            for (std::uint32_t i = 0; i < frames; ++i)
                fuzz::check(std::isfinite(buffers.out(0, c)[i]), "every output sample is finite");
        }
        p->stop_processing(p);
        p->deactivate(p);
    }
    p->destroy(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        run<StereoClap>(in);
    } else {
        run<MonoClap>(in);
    }
    return 0;
}
