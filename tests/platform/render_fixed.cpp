// A fixed render through the built module, for comparing the platforms' builds
// bit for bit: seeded noise through the processor with automation of all three
// parameters in blocks of changing sizes, at 48 kHz, then re-activated at
// 44.1 kHz, then twice a feedback tail that decays through the denormal range
// into silence (once with the host's thread flushing denormals itself, once
// without); then the saved state, then the controller's value mappings and
// texts over a grid of values.
//
//   platform_render_fixed BUNDLE OUT        writes the results to OUT
//   platform_render_fixed --compare A B     compares two such files
//
// The audio, the state and the texts must be equal to the bit. The mapped
// values are doubles from the C runtime's exp and log, which are not the same
// code on every platform (glibc's on Linux; on Windows the MinGW-w64 runtime
// links its own x87 exp and log into the module, msvcrt.dll is not asked).
// Both are within about half a unit in the last place, so they part only where
// the exact result lies within a few thousandths of a unit of a halfway point:
// on this grid the Rate's normalized-to-plain mapping differs by one unit at
// 4 of 4097 points, everything else is equal. So the mapped doubles may differ
// by at most two units (exp, then the product), and must agree once narrowed
// to single precision, which is all the processor and the state keep.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/fp_env.h"
#include "host/module_loader.h"
#include "tests/common/fixed_render.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

using namespace vst3;
using namespace fixed_render;

namespace {

constexpr int gridPoints = 4097;
constexpr int textPoints = 257;
constexpr ParamID ids[3] = {parameterIdRate, parameterIdAmount, parameterIdFeedback};

// --------------------------------------------- the host's objects, minimal

FUnknown hostContext;
tresult noInterface(void*, const char*, void** obj) {
    *obj = nullptr;
    return kNoInterface;
}
uint32 one(void*) { return 1; }
const FUnknownVtbl hostContextVtbl = {noInterface, one, one};

struct Queue {
    IParamValueQueue face;
    ParamID id;
    int count;
    int offsets[2];
    double values[2];
};
ParamID queueId(void* q) { return static_cast<Queue*>(q)->id; }
int32 queueCount(void* q) { return static_cast<Queue*>(q)->count; }
tresult queuePoint(void* q, int32 i, int32* offset, ParamValue* value) {
    auto* self = static_cast<Queue*>(q);
    if (i < 0 || i >= self->count) return kInvalidArgument;
    *offset = self->offsets[i];
    *value = self->values[i];
    return kResultOk;
}
tresult queueAdd(void*, int32, ParamValue, int32*) { return kResultFalse; }
const IParamValueQueueVtbl queueVtbl = {noInterface, one, one, queueId, queueCount, queuePoint, queueAdd};

struct Changes {
    IParameterChanges face;
    int count;
    Queue queues[3];
};
int32 changesCount(void* c) { return static_cast<Changes*>(c)->count; }
IParamValueQueue* changesData(void* c, int32 i) {
    auto* self = static_cast<Changes*>(c);
    return i >= 0 && i < self->count ? &self->queues[i].face : nullptr;
}
IParamValueQueue* changesAdd(void*, const ParamID*, int32*) { return nullptr; }
const IParameterChangesVtbl changesVtbl = {noInterface, one, one, changesCount, changesData, changesAdd};

struct Stream {
    IBStream face;
    std::vector<unsigned char> bytes;
};
tresult streamRead(void*, void*, int32, int32* n) {
    if (n) *n = 0;
    return kResultFalse;
}
tresult streamWrite(void* s, void* buffer, int32 n, int32* written) {
    auto* self = static_cast<Stream*>(s);
    auto* b = static_cast<unsigned char*>(buffer);
    self->bytes.insert(self->bytes.end(), b, b + n);
    if (written) *written = n;
    return kResultOk;
}
tresult streamSeek(void*, int64, int32, int64*) { return kResultFalse; }
tresult streamTell(void*, int64*) { return kResultFalse; }
const IBStreamVtbl streamVtbl = {noInterface, one, one, streamRead, streamWrite, streamSeek, streamTell};

// ------------------------------------------------------------- the output

struct Output {
    std::vector<float> audio;
    std::vector<unsigned char> state;
    std::vector<double> plain[3], normalized[3];
    std::vector<std::u16string> texts[3];
};

bool save(const Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    put(f, o.audio.data(), o.audio.size());
    put(f, o.state.data(), o.state.size());
    for (int p = 0; p < 3; ++p) {
        put(f, o.plain[p].data(), o.plain[p].size());
        put(f, o.normalized[p].data(), o.normalized[p].size());
        for (const std::u16string& t : o.texts[p]) {
            char16_t field[128] = {};
            std::memcpy(field, t.data(), t.size() * 2);
            put(f, field, 128);
        }
    }
    return std::fclose(f) == 0;
}

bool load(Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    bool ok = get(f, o.audio, totalSamples) && get(f, o.state, 12);
    for (int p = 0; ok && p < 3; ++p) {
        ok = get(f, o.plain[p], gridPoints) && get(f, o.normalized[p], gridPoints);
        for (int i = 0; ok && i < textPoints; ++i) {
            std::vector<char16_t> field;
            ok = get(f, field, 128);
            o.texts[p].emplace_back(field.data());
        }
    }
    ok = ok && std::fgetc(f) == EOF;
    std::fclose(f);
    return ok;
}

// --------------------------------------------------------------- render

bool render(const char* bundle, Output& o) {
    std::string error;
    std::unique_ptr<host::Module> module = host::Module::load(bundle, error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    hostContext.vtbl = &hostContextVtbl;
    IPluginFactory3* factory = module->factory();
    void* obj = nullptr;
    if (factory->vtbl->createInstance(factory, dataPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj) !=
        kResultOk) {
        std::fprintf(stderr, "cannot create the processor\n");
        return false;
    }
    auto* component = static_cast<IComponent*>(obj);
    const IComponentVtbl* c = component->vtbl;
    void* face = nullptr;
    c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &face);
    auto* processor = static_cast<IAudioProcessor*>(face);
    const IAudioProcessorVtbl* a = processor->vtbl;

    SpeakerArrangement mono = kMono;
    bool ok = c->initialize(component, &hostContext) == kResultOk &&
              a->setBusArrangements(processor, &mono, 1, &mono, 1) == kResultOk &&
              c->activateBus(component, kAudio, kInput, 0, 1) == kResultOk &&
              c->activateBus(component, kAudio, kOutput, 0, 1) == kResultOk;
    if (!ok) std::fprintf(stderr, "the processor refused its buses\n");

    Rng rng;
    std::vector<float> input(maxBlock);
    o.audio.assign(totalSamples, 0.0f);
    int start = 0;
    for (const Case& k : cases) {
        ProcessSetup setup{kOffline, kSample32, maxBlock, k.sampleRate};
        ok = ok && a->setupProcessing(processor, &setup) == kResultOk && c->setActive(component, 1) == kResultOk;
        if (!ok) std::fprintf(stderr, "the processor refused its set-up at %g Hz\n", k.sampleRate);
        a->setProcessing(processor, 1);  // optional for the processor: its answer does not matter
        const fp_env_state host = k.hostFlushes ? fp_env_flush_denormals() : fp_env_state{};
        for (int at = 0, block = 0; ok && at < k.samples; ++block) {
            int n = blockSizes[block % std::size(blockSizes)];
            if (n > k.samples - at) n = k.samples - at;
            for (int i = 0; i < n; ++i) input[i] = at + i < k.noise ? rng.noise() : 0.0f;

            // Rate at the block start, sweeping with jitter; Amount at the
            // block end; Feedback at both ends in every third block (held
            // high from the start in a tail case).
            Changes changes{{&changesVtbl}, 0, {}};
            auto queue = [&](ParamID id) -> Queue& {
                Queue& q = changes.queues[changes.count++];
                q = Queue{{&queueVtbl}, id, 0, {}, {}};
                return q;
            };
            auto point = [](Queue& q, int offset, double value) {
                q.offsets[q.count] = offset;
                q.values[q.count++] = value;
            };
            double sweep = 0.5 + 0.45 * std::sin(static_cast<double>(at) / k.samples * 12.0);
            point(queue(parameterIdRate), 0, sweep + 0.05 * (rng.unit() - 0.5));
            point(queue(parameterIdAmount), n - 1, rng.unit());
            if (k.tail) {
                if (block == 0) point(queue(parameterIdFeedback), 0, tailFeedback);
            } else if (block % 3 == 0) {
                Queue& q = queue(parameterIdFeedback);
                point(q, 0, rng.unit());
                if (n > 1) point(q, n - 1, rng.unit());
            }

            float* in = input.data();
            float* out = o.audio.data() + start + at;
            AudioBusBuffers inBus{1, 0, {&in}};
            AudioBusBuffers outBus{1, 0, {&out}};
            ProcessData data{kOffline, kSample32,     n,       1,       1,       &inBus,
                             &outBus,  &changes.face, nullptr, nullptr, nullptr, nullptr};
            if (a->process(processor, &data) != kResultOk) {
                std::fprintf(stderr, "process refused the block at sample %d\n", start + at);
                ok = false;
            }
            at += n;
        }
        if (k.hostFlushes) fp_env_restore(host);
        bool heard = false;
        for (int i = start; i < start + k.samples; ++i) heard = heard || o.audio[i] != 0.0f;
        if (ok && !heard) {
            std::fprintf(stderr, "the render at sample %d is silent\n", start);
            ok = false;
        }
        // A tail must have died away to exact zeros, through the denormals.
        for (int i = start + k.samples - 100; ok && k.tail && i < start + k.samples; ++i) {
            if (std::bit_cast<std::uint32_t>(o.audio[i]) != 0u) {
                std::fprintf(stderr, "the tail at sample %d has not decayed to +0: %a\n", i,
                             static_cast<double>(o.audio[i]));
                ok = false;
            }
        }
        start += k.samples;
        a->setProcessing(processor, 0);
        c->setActive(component, 0);
    }

    Stream state{{&streamVtbl}, {}};
    if (ok && c->getState(component, &state.face) != kResultOk) ok = false;
    o.state = state.bytes;
    o.state.resize(12);
    c->terminate(component);
    a->release(processor);
    c->release(component);
    if (!ok) return false;

    // The controller's mappings and texts over fixed grids.
    if (factory->vtbl->createInstance(factory, dataControllerCID.bytes, Steinberg_Vst_IEditController_iid.bytes,
                                      &obj) != kResultOk) {
        std::fprintf(stderr, "cannot create the controller\n");
        return false;
    }
    auto* controller = static_cast<IEditController*>(obj);
    const IEditControllerVtbl* e = controller->vtbl;
    e->initialize(controller, &hostContext);
    for (int p = 0; p < 3; ++p) {
        const ParameterInData& r = parameterInData[p];
        for (int i = 0; i < gridPoints; ++i) {
            double x = static_cast<double>(i) / (gridPoints - 1);
            o.plain[p].push_back(e->normalizedParamToPlain(controller, ids[p], x));
            o.normalized[p].push_back(e->plainParamToNormalized(controller, ids[p], r.min + x * (r.max - r.min)));
        }
        for (int i = 0; i < textPoints; ++i) {
            TChar text[128] = {};
            e->getParamStringByValue(controller, ids[p], static_cast<double>(i) / (textPoints - 1), text);
            o.texts[p].emplace_back(text);
        }
    }
    e->terminate(controller);
    e->release(controller);
    return true;
}

// -------------------------------------------------------------- compare

std::int64_t ulps(double x, double y) {
    std::int64_t a = std::bit_cast<std::int64_t>(x), b = std::bit_cast<std::int64_t>(y);
    return a > b ? a - b : b - a;
}

int compare(const char* fileA, const char* fileB) {
    Output a, b;
    if (!load(a, fileA) || !load(b, fileB)) {
        std::printf("cannot read %s or %s\n", fileA, fileB);
        return 2;
    }
    int failures = 0;
    failures += !sameBits("audio", a.audio, b.audio);
    if (a.state != b.state) {
        std::printf("state: the saved bytes differ\n");
        ++failures;
    }
    const char* names[3] = {"Rate", "Amount", "Feedback"};
    for (int p = 0; p < 3; ++p) {
        for (auto [va, vb, what] : {std::tuple{&a.plain[p], &b.plain[p], "normalized to plain"},
                                    std::tuple{&a.normalized[p], &b.normalized[p], "plain to normalized"}}) {
            int diffs = 0, narrowed = 0;
            std::int64_t worst = 0;
            for (int i = 0; i < gridPoints; ++i) {
                std::int64_t u = ulps((*va)[i], (*vb)[i]);
                if (u == 0) continue;
                if (++diffs <= 4)
                    std::printf("  %s %s at grid point %d of %d: %a and %a\n", names[p], what, i, gridPoints - 1,
                                (*va)[i], (*vb)[i]);
                if (u > worst) worst = u;
                if (static_cast<float>((*va)[i]) != static_cast<float>((*vb)[i])) ++narrowed;
            }
            std::printf("%s %s: %d of %d doubles differ (at most %lld units in the last place), %d after narrowing\n",
                        names[p], what, diffs, gridPoints, static_cast<long long>(worst), narrowed);
            if (worst > 2 || narrowed) ++failures;
        }
        int textDiffs = 0;
        for (int i = 0; i < textPoints; ++i) textDiffs += a.texts[p][i] != b.texts[p][i];
        if (textDiffs) {
            std::printf("%s texts: %d of %d differ\n", names[p], textDiffs, textPoints);
            ++failures;
        }
    }
    std::printf(failures ? "the renders differ\n" : "the renders agree\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return fixed_render::commandLine<Output>(argc, argv, "BUNDLE", render, save, compare);
}
