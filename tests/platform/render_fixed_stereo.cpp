// A fixed render through the built stereo module, for comparing the
// platforms' builds bit for bit: seeded noise on both channels through the
// processor with every control automated in blocks of changing sizes (the
// copies below Mix 50 %, Output, the bypass crossfade and Spread changes
// while playing among them), at 48 kHz, then re-activated at 44.1 kHz with a
// mono input feeding both channels; then the saved state.
//
//   platform_render_fixed_stereo BUNDLE OUT     writes the results to OUT
//   platform_render_fixed_stereo --compare A B  compares two such files
//
// The controls' gains are worked out from the plain values in double
// precision with the C runtime's exp, sin and cos, which are not the same
// code on every platform; they are narrowed to single precision, which is
// all the engine keeps, so the audio must agree to the bit all the same.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "host/host_context.h"
#include "host/memory_stream.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/process_data.h"
#include "tests/common/fixed_render.h"
#include "vst3/processor.h"

using namespace vst3;

namespace {

struct Case {
    double sampleRate;
    int samples;
    bool monoInput;
};
constexpr Case cases[] = {{48000.0, 2 * 48000, false}, {44100.0, 44100, true}};
constexpr int totalSamples = 2 * 48000 + 44100;
constexpr int blockSizes[] = {512, 480, 1, 1024, 64, 333, 2, 256, 700};
constexpr int maxBlock = 1024;
constexpr std::size_t stateBytes = 36;

struct Output {
    std::vector<float> audio[2];
    std::vector<std::uint8_t> state;
};

bool render(const char* bundle, Output& o) {
    std::string error;
    std::unique_ptr<host::Module> module = host::Module::load(bundle, error);
    if (!module) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    IPluginFactory3* factory = module->factory();
    void* obj = nullptr;
    if (factory->vtbl->createInstance(factory, dataStereoPluginCID.bytes, Steinberg_Vst_IComponent_iid.bytes, &obj) !=
        kResultOk) {
        std::fprintf(stderr, "cannot create the stereo processor\n");
        return false;
    }
    auto* component = static_cast<IComponent*>(obj);
    const IComponentVtbl* c = component->vtbl;
    void* face = nullptr;
    c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &face);
    auto* processor = static_cast<IAudioProcessor*>(face);
    const IAudioProcessorVtbl* a = processor->vtbl;
    bool ok = c->initialize(component, &host::hostContext) == kResultOk &&
              c->activateBus(component, kAudio, kInput, 0, 1) == kResultOk &&
              c->activateBus(component, kAudio, kOutput, 0, 1) == kResultOk;

    fixed_render::Rng rng{0x876364F14F212653ull};
    for (auto& ch : o.audio) ch.assign(totalSamples, 0.0f);
    int start = 0;
    for (const Case& k : cases) {
        SpeakerArrangement in = k.monoInput ? kMono : kStereo, out = kStereo;
        ProcessSetup setup{kOffline, kSample32, maxBlock, k.sampleRate};
        ok = ok && a->setBusArrangements(processor, &in, 1, &out, 1) == kResultTrue &&
             a->setupProcessing(processor, &setup) == kResultOk && c->setActive(component, 1) == kResultOk;
        if (!ok) std::fprintf(stderr, "the processor refused its set-up at %g Hz\n", k.sampleRate);
        host::ProcessBuffers buf({k.monoInput ? 1 : 2}, {2}, maxBlock);
        for (int at = 0, block = 0; ok && at < k.samples; ++block) {
            int n = blockSizes[block % std::size(blockSizes)];
            if (n > k.samples - at) n = k.samples - at;
            for (int ch = 0; ch < (k.monoInput ? 1 : 2); ++ch) {
                for (int i = 0; i < n; ++i) buf.in(0, ch)[i] = rng.noise() * 0.5f;
            }
            // One control a block at its start, another at its end; Bypass
            // switches every 40th block, so that its crossfade runs both ways.
            host::ParameterChanges changes;
            const std::size_t first = rng.next() % 6, second = rng.next() % 6;
            changes.add(stereoParameterInfo[first].id).add(0, rng.unit());
            changes.add(stereoParameterInfo[second].id).add(n > 1 ? n - 1 : 0, rng.unit());
            if (block % 40 == 0) changes.add(stereoParameterIdBypass).add(0, (block / 40) % 2 == 1 ? 1.0 : 0.0);
            if (a->process(processor, &buf.block(n, changes.changes())) != kResultOk) ok = false;
            for (int ch = 0; ch < 2; ++ch) std::memcpy(o.audio[ch].data() + start + at, buf.out(0, ch), 4u * n);
            at += n;
        }
        start += k.samples;
        c->setActive(component, 0);
    }
    host::MemoryStream state;
    if (ok && c->getState(component, state.stream()) != kResultOk) ok = false;
    o.state = state.data;
    c->terminate(component);
    a->release(processor);
    c->release(component);
    bool heard = false;
    for (float v : o.audio[1]) heard = heard || v != 0.0f;
    if (ok && !heard) std::fprintf(stderr, "the render is silent\n");
    return ok && heard && o.state.size() == stateBytes;
}

bool save(const Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    for (const auto& ch : o.audio) fixed_render::put(f, ch.data(), ch.size());
    fixed_render::put(f, o.state.data(), o.state.size());
    return std::fclose(f) == 0;
}

bool load(Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    bool ok = fixed_render::get(f, o.audio[0], totalSamples) && fixed_render::get(f, o.audio[1], totalSamples) &&
              fixed_render::get(f, o.state, stateBytes) && std::fgetc(f) == EOF;
    std::fclose(f);
    return ok;
}

int compare(const char* fileA, const char* fileB) {
    Output a, b;
    if (!load(a, fileA) || !load(b, fileB)) {
        std::printf("cannot read %s or %s\n", fileA, fileB);
        return 2;
    }
    int failures = 0;
    failures += !fixed_render::sameBits("left channel", a.audio[0], b.audio[0]);
    failures += !fixed_render::sameBits("right channel", a.audio[1], b.audio[1]);
    if (a.state != b.state) {
        std::printf("state: the saved bytes differ\n");
        ++failures;
    }
    std::printf(failures ? "the renders differ\n" : "the renders agree\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return fixed_render::commandLine<Output>(argc, argv, "BUNDLE", render, save, compare);
}
