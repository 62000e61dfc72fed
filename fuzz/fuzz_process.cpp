// The processor driven by a fuzzed sequence of host calls: setupProcessing
// with any sample rate, activateBus, setActive, setProcessing, process with
// any buses, channel counts, sample counts, null buffers and parameter
// queues, state calls, initialize/terminate and bus questions (arrangements,
// bus infos) in between, with any arguments. After each call:
//   - process returns kResultOk and leaves the floating-point control bits
//     as they were;
//   - nothing outside the host's sample buffers changed (guard zones), no
//     input buffer and no channel table changed;
//   - outputs hold no NaN or infinity unless an input did (since the last
//     activation), and are silent while inactive or when a bus was off at
//     activation;
//   - the state saved now loads again into a second processor and into a
//     controller.
#include <fuzzer/FuzzedDataProvider.h>
#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "data/parameters.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_param_changes.h"
#include "fuzz/fuzz_stream.h"

using namespace vst3;

namespace {

constexpr std::size_t kGuard = 16;
constexpr std::uint32_t kGuardBits = 0x7FA5A5A5u;  // a NaN no processing produces
constexpr std::int32_t kMaxBufferedSamples = 2048;

// One channel's samples between two guard zones.
struct Channel {
    std::unique_ptr<float[]> storage;
    std::int32_t n = 0;
    float* data() { return storage.get() + kGuard; }

    explicit Channel(std::int32_t samples) : storage(new float[samples + 2 * kGuard]), n(samples) {
        for (std::size_t i = 0; i < samples + 2 * kGuard; ++i) storage[i] = std::bit_cast<float>(kGuardBits);
    }
    bool guardsIntact() const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (std::bit_cast<std::uint32_t>(storage[i]) != kGuardBits) return false;
            if (std::bit_cast<std::uint32_t>(storage[kGuard + n + i]) != kGuardBits) return false;
        }
        return true;
    }
};

// A sample as a host may send it: mostly audio, sometimes anything.
float drawSample(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return 0.0f;
        case 7: return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
        default: return in.ConsumeFloatingPointInRange(-1.0f, 1.0f);
    }
}

// A rate as setupProcessing may bring it: usual rates and every kind of
// nonsense a broken host or a corrupted project could produce.
double drawSampleRate(FuzzedDataProvider& in) {
    static constexpr double table[] = {44100.0,
                                       48000.0,
                                       96000.0,
                                       192000.0,
                                       8000.0,
                                       22050.0,
                                       1.0,
                                       0.5,
                                       0.0,
                                       -0.0,
                                       -44100.0,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min(),
                                       1e-300,
                                       1e-45,
                                       3.5e38,
                                       1e30,
                                       1e12,
                                       1e9,
                                       1e7,
                                       768000.0};
    if (in.ConsumeBool()) return table[in.ConsumeIntegralInRange<std::size_t>(0, std::size(table) - 1)];
    return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
}

// SWEEPCOMB_FUZZ_TRACE=1 prints each call, to read what a kept input does.
const bool tracing = std::getenv("SWEEPCOMB_FUZZ_TRACE") != nullptr;
#define TRACE(...)                                      \
    do {                                                \
        if (tracing) std::fprintf(stderr, __VA_ARGS__); \
    } while (0)

bool isWild(float x) { return !std::isfinite(x) || std::fabs(x) > 1e20f; }

struct Host {
    fuzz::Processor p;
    fuzz::Processor checker;  // loads every saved state
    fuzz::Controller ctl;     // and so does the controller
    bool inputActive = false, outputActive = false;
    bool active = false;       // a setActive(true) succeeded since the last setActive(false)/terminate
    bool busesActive = false;  // both buses were on at that activation
    bool wild = false;         // an input since that activation was not plain audio

    void checkSavedStateLoads() {
        const fuzz::StateSink s = fuzz::saveState(p.component);
        fuzz::FuzzStream a = fuzz::FuzzStream::of(s.bytes, 12);
        fuzz::check(checker.component->vtbl->setState(checker.component, a.face()) == kResultOk,
                    "a saved state loads into a processor");
        fuzz::FuzzStream b = fuzz::FuzzStream::of(s.bytes, 12);
        fuzz::check(ctl.edit->vtbl->setComponentState(ctl.edit, b.face()) == kResultOk,
                    "a saved state loads into the controller");
    }

    void process(FuzzedDataProvider& in);
    void step(FuzzedDataProvider& in);
};

void Host::process(FuzzedDataProvider& in) {
    ProcessData d{};
    d.processMode = in.ConsumeIntegralInRange(0, 2);
    d.symbolicSampleSize = in.ConsumeBool() ? kSample32 : in.ConsumeIntegral<int32>();

    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: d.numSamples = 0; break;
        case 1: d.numSamples = in.ConsumeIntegral<int32>(); break;  // negative and huge: no buffers then
        default: d.numSamples = in.ConsumeIntegralInRange<int32>(1, kMaxBufferedSamples); break;
    }
    const bool buffered = d.numSamples > 0 && d.numSamples <= kMaxBufferedSamples;
    const std::int32_t n = buffered ? d.numSamples : 0;

    std::vector<std::unique_ptr<Channel>> channels;  // all sample buffers, for the guard check
    std::vector<std::vector<float>> inputCopies;
    std::vector<float*> inputPointers;
    std::vector<std::unique_ptr<float*[]>> tables;

    // Buses: a count, then an exactly sized array (or null), each bus with a
    // channel count and an exactly sized table (or null) of buffers (or null).
    auto drawBuses = [&](bool input, int32& count, AudioBusBuffers*& array, std::unique_ptr<AudioBusBuffers[]>& owner) {
        count = in.ConsumeIntegralInRange(-1, 3);
        if (count <= 0 ? in.ConsumeBool() : in.ConsumeIntegralInRange(0, 7) != 0) {
            owner.reset(new AudioBusBuffers[count > 0 ? count : 0]);
            array = owner.get();
        }
        if (array == nullptr) return;
        for (int32 b = 0; b < count; ++b) {
            AudioBusBuffers& bus = array[b];
            bus = AudioBusBuffers{};
            bus.numChannels = in.ConsumeIntegralInRange(-1, 3);
            bus.silenceFlags = in.ConsumeIntegral<std::uint64_t>();
            if (bus.numChannels <= 0 ? in.ConsumeBool() : in.ConsumeIntegralInRange(0, 7) == 0) continue;
            const int32 m = bus.numChannels > 0 ? bus.numChannels : 0;
            tables.emplace_back(new float*[m]);
            bus.channelBuffers32 = tables.back().get();
            for (int32 c = 0; c < m; ++c) {
                float* buffer = nullptr;
                // In place: an output channel may be the same buffer as an input.
                if (!input && !inputPointers.empty() && in.ConsumeIntegralInRange(0, 3) == 0) {
                    buffer = inputPointers[in.ConsumeIntegralInRange<std::size_t>(0, inputPointers.size() - 1)];
                } else if (buffered && in.ConsumeIntegralInRange(0, 7) != 0) {
                    channels.push_back(std::make_unique<Channel>(n));
                    buffer = channels.back()->data();
                    for (std::int32_t i = 0; i < n; ++i) {
                        // Outputs start with stale audio, inputs with what the fuzzer says.
                        buffer[i] = input ? drawSample(in) : 0.25f;
                        if (input && isWild(buffer[i])) wild = true;
                    }
                    if (input) {
                        inputPointers.push_back(buffer);
                        inputCopies.emplace_back(buffer, buffer + n);
                    }
                }
                bus.channelBuffers32[c] = buffer;
            }
        }
    };
    std::unique_ptr<AudioBusBuffers[]> inOwner, outOwner;
    drawBuses(true, d.numInputs, d.inputs, inOwner);
    drawBuses(false, d.numOutputs, d.outputs, outOwner);

    // The bus records and tables as handed over (silenceFlags of outputs may change).
    auto snapshot = [](int32 count, const AudioBusBuffers* a) {
        std::vector<std::uintptr_t> s;
        for (int32 b = 0; a && b < count; ++b) {
            s.push_back(static_cast<std::uintptr_t>(a[b].numChannels));
            s.push_back(reinterpret_cast<std::uintptr_t>(a[b].channelBuffers32));
            for (int32 c = 0; a[b].channelBuffers32 && c < a[b].numChannels; ++c)
                s.push_back(reinterpret_cast<std::uintptr_t>(a[b].channelBuffers32[c]));
        }
        return s;
    };
    const auto inputsBefore = snapshot(d.numInputs, d.inputs);
    const auto outputsBefore = snapshot(d.numOutputs, d.outputs);

    fuzz::FuzzChanges changes;
    if (in.ConsumeIntegralInRange(0, 3) != 0) {
        fuzz::FuzzChanges::draw(in, changes);
        d.inputParameterChanges = changes.face();
    }

    // The host's own floating-point setting, which process must give back.
    const unsigned csrBefore = _mm_getcsr();
    if (in.ConsumeBool()) _mm_setcsr(csrBefore | 0x8040u);
    const unsigned csrHost = _mm_getcsr();
    const tresult r = p.processor->vtbl->process(p.processor, &d);
    const unsigned csrAfter = _mm_getcsr();
    _mm_setcsr(csrBefore);

    TRACE("process(%d samples, %d in, %d out, %d buffers, changes %d) -> %d\n", d.numSamples, d.numInputs, d.numOutputs,
          static_cast<int>(channels.size()), d.inputParameterChanges ? changes.claimedQueues : -1, r);
    fuzz::check(r == kResultOk, "process returns kResultOk");
    // Bits 0 to 5 are the exception flags the block's arithmetic raises.
    fuzz::check((csrAfter & ~0x3Fu) == (csrHost & ~0x3Fu), "process restores the floating-point control bits");
    for (const auto& c : channels) fuzz::check(c->guardsIntact(), "nothing written outside the host's buffers");
    fuzz::check(snapshot(d.numInputs, d.inputs) == inputsBefore, "input bus records and tables unchanged");
    fuzz::check(snapshot(d.numOutputs, d.outputs) == outputsBefore, "output bus records and tables unchanged");

    // Inputs that no output shares stay as they were.
    auto isOutput = [&](const float* buffer) {
        for (int32 b = 0; d.outputs && b < d.numOutputs; ++b)
            for (int32 c = 0; d.outputs[b].channelBuffers32 && c < d.outputs[b].numChannels; ++c)
                if (d.outputs[b].channelBuffers32[c] == buffer) return true;
        return false;
    };
    for (std::size_t k = 0; k < inputPointers.size(); ++k) {
        if (isOutput(inputPointers[k])) continue;
        fuzz::check(std::memcmp(inputPointers[k], inputCopies[k].data(), n * sizeof(float)) == 0,
                    "process does not write its inputs");
    }

    for (int32 b = 0; d.outputs && b < d.numOutputs; ++b) {
        const AudioBusBuffers& bus = d.outputs[b];
        for (int32 c = 0; bus.channelBuffers32 && c < bus.numChannels; ++c) {
            const float* y = bus.channelBuffers32[c];
            if (y == nullptr) continue;
            for (std::int32_t i = 0; i < n; ++i) {
                if (!wild) fuzz::check(std::isfinite(y[i]), "output finite while the input is");
                if (!active || !busesActive)
                    fuzz::check(y[i] == 0.0f, "silence while inactive or with a bus off at activation");
            }
        }
    }
}

void Host::step(FuzzedDataProvider& in) {
    fuzz::Component* c = p.component;
    fuzz::AudioProcessor* a = p.processor;
    switch (in.ConsumeIntegralInRange(0, 12)) {
        case 0: {
            ProcessSetup setup{};
            setup.processMode = in.ConsumeIntegral<int32>();
            setup.symbolicSampleSize = in.ConsumeBool() ? kSample32 : in.ConsumeIntegral<int32>();
            setup.maxSamplesPerBlock = in.ConsumeIntegral<int32>();
            setup.sampleRate = drawSampleRate(in);
            const tresult r = a->vtbl->setupProcessing(a, &setup);
            TRACE("setupProcessing(%g) -> %d\n", setup.sampleRate, r);
            break;
        }
        case 1: {
            const MediaType type = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<int32>() : kAudio;
            const BusDirection dir =
                in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<int32>() : in.ConsumeIntegralInRange(0, 1);
            const int32 index = in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegral<int32>() : 0;
            const TBool state = in.ConsumeIntegral<TBool>();
            const tresult r = c->vtbl->activateBus(c, type, dir, index, state);
            TRACE("activateBus(%d, %d, %d, %d) -> %d\n", type, dir, index, state, r);
            const bool valid = type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
            fuzz::check(r == (valid ? kResultOk : kInvalidArgument), "activateBus answers by its arguments");
            if (valid) (dir == kInput ? inputActive : outputActive) = state != 0;
            break;
        }
        case 2:
        case 3: {
            const TBool state = in.ConsumeBool() ? 1 : 0;
            const tresult r = c->vtbl->setActive(c, state);
            TRACE("setActive(%d) -> %d\n", state, r);
            if (state == 0) {
                fuzz::check(r == kResultOk, "setActive(false) succeeds in any state");
                active = false;
            } else if (r == kResultOk) {
                active = true;
                busesActive = inputActive && outputActive;
                wild = false;
            } else {
                active = false;
            }
            break;
        }
        case 4: {
            const tresult r = a->vtbl->setProcessing(a, in.ConsumeIntegral<TBool>());
            TRACE("setProcessing -> %d\n", r);
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: process(in); break;
        case 9: {
            // A state from a project: any 12 bytes, or any other length.
            const auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeBool() ? 12 : in.ConsumeIntegralInRange(0, 16));
            fuzz::FuzzStream s = fuzz::FuzzStream::of(bytes.data(), bytes.size());
            const tresult r = c->vtbl->setState(c, s.face());
            TRACE("setState(%zu bytes) -> %d\n", bytes.size(), r);
            break;
        }
        case 10:
            fuzz::saveState(c);
            TRACE("getState\n");
            break;
        case 11: {
            // terminate, then a new initialize: the defaults come back, buses off.
            c->vtbl->terminate(c);
            TRACE("terminate, initialize\n");
            active = false;
            fuzz::check(c->vtbl->initialize(c, &fuzz::hostContext) == kResultOk, "initialize after terminate");
            inputActive = outputActive = false;
            static constexpr std::uint8_t defaults[12] = {0, 0, 0x80, 0x3F, 0, 0, 0x48, 0x42, 0, 0, 0, 0};
            fuzz::check(std::memcmp(fuzz::saveState(c).bytes, defaults, 12) == 0, "initialize restores the defaults");
            break;
        }
        case 12: {
            // Arrangements and bus questions with any counts and arguments.
            const int32 numIns = in.ConsumeIntegralInRange(-2, 3), numOuts = in.ConsumeIntegralInRange(-2, 3);
            std::vector<SpeakerArrangement> ins(static_cast<std::size_t>(numIns > 0 ? numIns : 0));
            std::vector<SpeakerArrangement> outs(static_cast<std::size_t>(numOuts > 0 ? numOuts : 0));
            for (auto& x : ins) x = in.ConsumeBool() ? kMono : in.ConsumeIntegral<SpeakerArrangement>();
            for (auto& x : outs) x = in.ConsumeBool() ? kMono : in.ConsumeIntegral<SpeakerArrangement>();
            const tresult r = a->vtbl->setBusArrangements(a, ins.empty() ? nullptr : ins.data(), numIns,
                                                          outs.empty() ? nullptr : outs.data(), numOuts);
            const tresult want = numIns < 0 || numOuts < 0                                            ? kInvalidArgument
                                 : numIns == 1 && numOuts == 1 && ins[0] == kMono && outs[0] == kMono ? kResultTrue
                                                                                                      : kResultFalse;
            fuzz::check(r == want, "setBusArrangements takes one mono in and one mono out only");

            const MediaType type = in.ConsumeBool() ? kAudio : in.ConsumeIntegral<int32>();
            const BusDirection dir = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 1) : in.ConsumeIntegral<int32>();
            const int32 index = in.ConsumeBool() ? 0 : in.ConsumeIntegral<int32>();
            const bool valid = type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
            BusInfo info;
            std::memset(&info, 0xA5, sizeof info);
            const tresult ri = c->vtbl->getBusInfo(c, type, dir, index, &info);
            fuzz::check(ri == (valid ? kResultOk : kInvalidArgument), "getBusInfo answers by its arguments");
            if (!valid) {
                BusInfo untouched;
                std::memset(&untouched, 0xA5, sizeof untouched);
                fuzz::check(std::memcmp(&info, &untouched, sizeof info) == 0, "a refused getBusInfo writes nothing");
            }
            SpeakerArrangement arr = 12345;
            const bool validArr = (dir == kInput || dir == kOutput) && index == 0;
            const tresult ra = a->vtbl->getBusArrangement(a, dir, index, &arr);
            fuzz::check(ra == (validArr ? kResultOk : kInvalidArgument) && arr == (validArr ? kMono : 12345u),
                        "getBusArrangement answers by its arguments");
            TRACE("bus questions\n");
            break;
        }
    }
    checkSavedStateLoads();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Host host;
    for (int calls = 0; calls < 64 && in.remaining_bytes() > 0; ++calls) host.step(in);
    return 0;
}
