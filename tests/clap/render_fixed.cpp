// A fixed render through the built CLAP plug-in, for comparing the
// platforms' builds bit for bit: the schedule of tests/common/fixed_render.h
// (seeded noise in blocks of changing sizes at 48 kHz, re-activated at
// 44.1 kHz, then twice a feedback tail that decays through the denormal
// range into silence), with events at the blocks' starts, inside them and at
// their last samples, and the process status of every block; then the saved
// state, the texts over a grid of values and the floats that typed texts
// land on. Then the stereo plug-in: seeded noise on both channels with
// every control automated (Bypass switching both ways) at 48 kHz and at
// 44.1 kHz, its status, its state and its texts.
//
//   clap_render_fixed PLUGIN OUT       writes the results to OUT
//   clap_render_fixed --compare A B    compares two such files
//
// Everything must be equal to the bit. (The normalized values that typed
// texts read as are doubles from the C runtime's log, which is not the same
// code on every platform; only the float each lands on is compared, which is
// all the plug-in keeps.)
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clap_abi/params.h"
#include "clap_host/events.h"
#include "clap_host/host.h"
#include "clap_host/instance.h"
#include "clap_host/library.h"
#include "data/descriptions.h"
#include "data/parameters.h"
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "dsp/fp_env.h"
#include "tests/common/fixed_render.h"

using namespace clap;
using namespace fixed_render;

namespace {

constexpr int totalBlocks = [] {
    int n = 0;
    for (const Case& c : cases) {
        for (int at = 0, b = 0; at < c.samples; ++b, ++n) {
            const int size = blockSizes[b % std::size(blockSizes)];
            at += size < c.samples - at ? size : c.samples - at;
        }
    }
    return n;
}();
constexpr int textPoints = 257;
const char* const typed[] = {"0.44 Hz", "1", "19.99", "2.5hz", "50 %", "12.345", "-20", "0.01", "-0.00", "99.9"};
constexpr int typedCount = sizeof typed / sizeof typed[0];

// The stereo plug-in's activations.
constexpr double stereoRates[] = {48000.0, 44100.0};
constexpr int stereoSamples = 48000 + 44100;
constexpr int stereoBlocks = [] {
    int n = 0;
    for (double rate : stereoRates) {
        for (int at = 0, b = 0; at < static_cast<int>(rate); ++b, ++n) at += blockSizes[b % std::size(blockSizes)];
    }
    return n;
}();
constexpr int stereoTextPoints = 65;

struct Output {
    std::vector<float> audio;
    std::vector<std::int32_t> status;
    std::vector<std::uint8_t> state;
    std::vector<std::string> texts;  // textPoints per parameter, 64 bytes each
    std::vector<float> typedFloats;  // typedCount per parameter
    std::vector<float> stereoAudio;  // left, then right
    std::vector<std::int32_t> stereoStatus;
    std::vector<std::uint8_t> stereoState;
    std::vector<std::string> stereoTexts;  // stereoTextPoints per parameter
};

constexpr std::size_t textField = 64;

bool save(const Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    put(f, o.audio.data(), o.audio.size());
    put(f, o.status.data(), o.status.size());
    put(f, o.state.data(), o.state.size());
    for (const std::string& t : o.texts) {
        char field[textField] = {};
        std::memcpy(field, t.data(), std::min(t.size(), textField - 1));
        put(f, field, textField);
    }
    put(f, o.typedFloats.data(), o.typedFloats.size());
    put(f, o.stereoAudio.data(), o.stereoAudio.size());
    put(f, o.stereoStatus.data(), o.stereoStatus.size());
    put(f, o.stereoState.data(), o.stereoState.size());
    for (const std::string& t : o.stereoTexts) {
        char field[textField] = {};
        std::memcpy(field, t.data(), std::min(t.size(), textField - 1));
        put(f, field, textField);
    }
    return std::fclose(f) == 0;
}

bool load(Output& o, const char* file) {
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return false;
    bool ok = get(f, o.audio, totalSamples) && get(f, o.status, totalBlocks) && get(f, o.state, 12);
    for (std::size_t i = 0; ok && i < parameterCount * textPoints; ++i) {
        std::vector<char> field;
        ok = get(f, field, textField);
        if (ok) o.texts.emplace_back(field.data());
    }
    ok = ok && get(f, o.typedFloats, parameterCount * typedCount) && get(f, o.stereoAudio, 2 * stereoSamples) &&
         get(f, o.stereoStatus, stereoBlocks) && get(f, o.stereoState, stereoStateSize);
    for (std::size_t i = 0; ok && i < stereoParameterCount * stereoTextPoints; ++i) {
        std::vector<char> field;
        ok = get(f, field, textField);
        if (ok) o.stereoTexts.emplace_back(field.data());
    }
    ok = ok && std::fgetc(f) == EOF;
    std::fclose(f);
    return ok;
}

bool renderStereo(const clap_host::Library& lib, Output& o) {
    std::string error;
    clap_host::Host host;
    std::unique_ptr<clap_host::Instance> m =
        clap_host::Instance::create(lib, host.host(), dataStereoClapPluginId, error);
    if (!m) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    Rng rng{0x22789263'6650EB16ull};
    clap_host::Buffers buffers({2}, {2}, maxBlock);
    clap_host::EventList events;
    o.stereoAudio.assign(2 * stereoSamples, 0.0f);
    int start = 0;
    for (double rate : stereoRates) {
        if (!m->start(rate, maxBlock)) {
            std::fprintf(stderr, "the stereo plug-in refused to start at %g Hz\n", rate);
            return false;
        }
        const int samples = static_cast<int>(rate);
        for (int at = 0, block = 0; at < samples; ++block) {
            int n = blockSizes[block % std::size(blockSizes)];
            if (n > samples - at) n = samples - at;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i) buffers.in(0, c)[i] = rng.noise() * 0.5f;
            // One control at the block's start, another inside it; Bypass
            // switches every 40th block at its last sample.
            events.clear();
            const std::size_t first = rng.next() % 6, second = rng.next() % 6;
            const auto inside = static_cast<std::uint32_t>(rng.next() % static_cast<std::uint64_t>(n));
            events.param(0, static_cast<clap_id>(first), rng.unit());
            events.param(inside, static_cast<clap_id>(second), rng.unit());
            if (block % 40 == 0)
                events.param(static_cast<std::uint32_t>(n - 1), stereoParameterIdBypass, (block / 40) % 2 ? 1.0 : 0.0);
            o.stereoStatus.push_back(m->process(buffers.block(static_cast<std::uint32_t>(n), events.list())));
            for (int c = 0; c < 2; ++c)
                std::memcpy(&o.stereoAudio[c * stereoSamples + start + at], buffers.out(0, c),
                            sizeof(float) * static_cast<std::size_t>(n));
            at += n;
        }
        start += samples;
        m->deactivate();
    }
    o.stereoState = m->save();
    o.stereoState.resize(stereoStateSize);
    const clap_plugin_params_t* params = m->params();
    for (const vst3::ParameterInfo& info : stereoParameterInfo) {
        for (int i = 0; i < stereoTextPoints; ++i) {
            char text[textField] = {};
            params->value_to_text(m->plugin(), info.id, static_cast<double>(i) / (stereoTextPoints - 1), text,
                                  sizeof text);
            o.stereoTexts.emplace_back(text);
        }
    }
    bool heard = false;
    for (float v : o.stereoAudio) heard = heard || v != 0.0f;
    if (!heard) std::fprintf(stderr, "the stereo render is silent\n");
    return heard;
}

bool render(const char* path, Output& o) {
    std::string error;
    std::unique_ptr<clap_host::Library> lib = clap_host::Library::load(path, error);
    clap_host::Host host;
    std::unique_ptr<clap_host::Instance> m;
    if (lib) m = clap_host::Instance::create(*lib, host.host(), dataClapPluginId, error);
    if (!m) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    Rng rng;
    clap_host::Buffers buffers({1}, {1}, maxBlock);
    clap_host::EventList events;
    o.audio.assign(totalSamples, 0.0f);
    bool ok = true;
    int start = 0;
    for (const Case& k : cases) {
        if (!m->start(k.sampleRate, maxBlock)) {
            std::fprintf(stderr, "the plug-in refused to start at %g Hz\n", k.sampleRate);
            return false;
        }
        const fp_env_state hostSetting = k.hostFlushes ? fp_env_flush_denormals() : fp_env_state{};
        for (int at = 0, block = 0; at < k.samples; ++block) {
            int n = blockSizes[block % std::size(blockSizes)];
            if (n > k.samples - at) n = k.samples - at;
            for (int i = 0; i < n; ++i) buffers.in(0, 0)[i] = at + i < k.noise ? rng.noise() : 0.0f;
            // Rate at the start, sweeping with jitter; Amount somewhere inside;
            // Feedback at both ends in every third block (held high from the
            // start in a tail case).
            events.clear();
            const double sweep = 0.5 + 0.45 * std::sin(static_cast<double>(at) / k.samples * 12.0);
            events.param(0, 0, sweep + 0.05 * (rng.unit() - 0.5));
            const auto inside = static_cast<std::uint32_t>(rng.next() % static_cast<std::uint64_t>(n));
            const double amount = rng.unit();
            if (k.tail) {
                events.param(inside, 1, amount);
                if (block == 0) events.param(inside, 2, tailFeedback);
            } else if (block % 3 == 0) {
                events.param(0, 2, rng.unit())
                    .param(inside, 1, amount)
                    .param(static_cast<std::uint32_t>(n - 1), 2, rng.unit());
            } else {
                events.param(inside, 1, amount);
            }
            o.status.push_back(m->process(buffers.block(static_cast<std::uint32_t>(n), events.list())));
            std::memcpy(&o.audio[start + at], buffers.out(0, 0), sizeof(float) * static_cast<std::size_t>(n));
            at += n;
        }
        if (k.hostFlushes) fp_env_restore(hostSetting);
        for (int i = start + k.samples - 100; k.tail && i < start + k.samples; ++i) {
            if (std::bit_cast<std::uint32_t>(o.audio[i]) != 0u) {
                std::fprintf(stderr, "the tail at sample %d has not decayed to +0\n", i);
                ok = false;
            }
        }
        start += k.samples;
        m->deactivate();
    }
    o.state = m->save();
    o.state.resize(12);
    const clap_plugin_params_t* params = m->params();
    for (clap_id id = 0; id < parameterCount; ++id) {
        for (int i = 0; i < textPoints; ++i) {
            char text[textField] = {};
            params->value_to_text(m->plugin(), id, static_cast<double>(i) / (textPoints - 1), text, sizeof text);
            o.texts.emplace_back(text);
        }
        for (const char* t : typed) {
            double x = -1.0;
            const bool read = params->text_to_value(m->plugin(), id, t, &x);
            const ParameterInData& r = parameterInData[id];
            o.typedFloats.push_back(read ? static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)))
                                         : -1.0f);
        }
    }
    return renderStereo(*lib, o) && ok;
}

int compare(const char* fileA, const char* fileB) {
    Output a, b;
    if (!load(a, fileA) || !load(b, fileB)) {
        std::printf("cannot read %s or %s\n", fileA, fileB);
        return 2;
    }
    int failures = 0;
    failures += !sameBits("audio", a.audio, b.audio);
    auto same = [&](bool equal, const char* what) {
        std::printf("%s: %s\n", what, equal ? "equal" : "DIFFERENT");
        failures += !equal;
    };
    same(a.status == b.status, "process status of every block");
    same(a.state == b.state, "saved state");
    same(a.texts == b.texts, "texts");
    same(std::memcmp(a.typedFloats.data(), b.typedFloats.data(), sizeof(float) * a.typedFloats.size()) == 0,
         "floats of typed texts");
    failures += !sameBits("stereo audio", a.stereoAudio, b.stereoAudio);
    same(a.stereoStatus == b.stereoStatus, "stereo process status of every block");
    same(a.stereoState == b.stereoState, "stereo saved state");
    same(a.stereoTexts == b.stereoTexts, "stereo texts");
    std::printf(failures ? "the renders differ\n" : "the renders agree\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return fixed_render::commandLine<Output>(argc, argv, "PLUGIN", render, save, compare);
}
