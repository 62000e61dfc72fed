// A fixed render through the built CLAP plug-in, for comparing the
// platforms' builds bit for bit: the schedule of tests/common/fixed_render.h
// (seeded noise in blocks of changing sizes at 48 kHz, re-activated at
// 44.1 kHz, then twice a feedback tail that decays through the denormal
// range into silence), with events at the blocks' starts, inside them and at
// their last samples, and the process status of every block; then the saved
// state, the texts over a grid of values and the floats that typed texts
// land on.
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

struct Output {
    std::vector<float> audio;
    std::vector<std::int32_t> status;
    std::vector<std::uint8_t> state;
    std::vector<std::string> texts;  // textPoints per parameter, 64 bytes each
    std::vector<float> typedFloats;  // typedCount per parameter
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
    ok = ok && get(f, o.typedFloats, parameterCount * typedCount) && std::fgetc(f) == EOF;
    std::fclose(f);
    return ok;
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
    return ok;
}

int compare(const char* fileA, const char* fileB) {
    Output a, b;
    if (!load(a, fileA) || !load(b, fileB)) {
        std::printf("cannot read %s or %s\n", fileA, fileB);
        return 2;
    }
    int failures = 0;
    int diffs = 0, first = -1;
    for (int i = 0; i < totalSamples; ++i) {
        if (std::bit_cast<std::uint32_t>(a.audio[i]) != std::bit_cast<std::uint32_t>(b.audio[i])) {
            if (first < 0) first = i;
            ++diffs;
        }
    }
    if (diffs) {
        std::printf("audio: %d of %d samples differ, the first at %d\n", diffs, totalSamples, first);
        ++failures;
    } else {
        std::printf("audio: all %d samples equal to the bit\n", totalSamples);
    }
    auto same = [&](bool equal, const char* what) {
        std::printf("%s: %s\n", what, equal ? "equal" : "DIFFERENT");
        failures += !equal;
    };
    same(a.status == b.status, "process status of every block");
    same(a.state == b.state, "saved state");
    same(a.texts == b.texts, "texts");
    same(std::memcmp(a.typedFloats.data(), b.typedFloats.data(), sizeof(float) * a.typedFloats.size()) == 0,
         "floats of typed texts");
    std::printf(failures ? "the renders differ\n" : "the renders agree\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return fixed_render::commandLine<Output>(argc, argv, "PLUGIN", render, save, compare);
}
