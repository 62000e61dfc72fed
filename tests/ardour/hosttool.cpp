// sweepcomb-hosttool: the small jobs the host suite needs around the host
// itself, so that the suite needs nothing but bash and this program.
//
//   impulse OUT RATE N AT        mono float WAV, one sample of 1.0 at AT
//   noise OUT RATE N SEED        mono float WAV, uniform noise in [-0.5, 0.5)
//   fill OUT FROM                rewrites OUT's samples with FROM's, keeping
//                                OUT's own format (the host's file header)
//   cmp A B [SHIFT]              compares channel 0 of two files sample by
//                                sample as bit patterns, B read SHIFT samples
//                                later; exit 0 when identical
//   peak FILE                    largest absolute sample
//   info FILE                    rate, channels, frames, format
//   state-from-preset FILE [OUT] the three floats of a .vstpreset's Comp chunk,
//                                and its bytes written to OUT
//   state-from-base64 TEXT [OUT] the same for a base64 .vstpreset image
//   settled BUNDLE STATE IN OUT BLOCK
//                                renders IN as a host that restores STATE,
//                                runs the plug-in idle, then activates it
//                                again before the audio starts (what Ardour
//                                does before a bounce): the parameters start
//                                settled instead of gliding from the defaults
//   settled-stereo BUNDLE STATE IN_L IN_R OUT_L OUT_R BLOCK
//                                the same for the stereo bundle, a mono file
//                                per channel each way
//   after-silence BUNDLE STATE IN BOUNCE CYCLE MAX
//                                finds N, a multiple of CYCLE samples up to
//                                MAX, for which BOUNCE is what the bundle
//                                gives for IN after STATE, an activation and
//                                N samples of silence (a host that ran the
//                                plug-in idle before the bounce); prints N
#include <sndfile.h>

#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "host/plugin_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& msg) {
    std::fprintf(stderr, "sweepcomb-hosttool: %s\n", msg.c_str());
    return 2;
}

bool readMono(const std::string& path, std::vector<float>& out, SF_INFO& info) {
    info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    std::vector<float> all(std::size_t(info.frames) * std::size_t(info.channels));
    sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    if (got != info.frames) return false;
    out.resize(std::size_t(info.frames));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = all[i * std::size_t(info.channels)];
    return true;
}

bool writeMono(const std::string& path, int rate, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    sf_count_t n = sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
    return sf_close(f) == 0 && n == sf_count_t(samples.size());
}

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// Little-endian floats of the Comp chunk of a .vstpreset image.
int printPresetState(const std::string& image, const std::string& out) {
    if (image.size() < 48 || image.compare(0, 4, "VST3") != 0) return fail("not a .vstpreset image");
    auto u64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int k = 7; k >= 0; --k) v = v << 8 | std::uint8_t(image[at + std::size_t(k)]);
        return v;
    };
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | std::uint8_t(image[at + std::size_t(k)]);
        return v;
    };
    std::uint64_t list = u64(40);
    if (list + 8 > image.size() || image.compare(list, 4, "List") != 0) return fail("no chunk list");
    std::uint32_t count = u32(list + 4);
    std::printf("class %s\n", image.substr(8, 32).c_str());
    for (std::uint32_t k = 0; k < count; ++k) {
        std::size_t e = list + 8 + 20 * std::size_t(k);
        if (e + 20 > image.size()) return fail("truncated chunk list");
        std::string id = image.substr(e, 4);
        std::uint64_t off = u64(e + 4), size = u64(e + 12);
        std::printf("chunk %s %llu\n", id.c_str(), (unsigned long long)size);
        if (id == "Comp") {
            if (off + size > image.size()) return fail("Comp chunk past the end");
            if (!out.empty()) {
                std::ofstream o(out, std::ios::binary);
                o.write(image.data() + off, std::streamsize(size));
                if (!o) return fail("cannot write " + out);
            }
            for (std::uint64_t at = off; at + 4 <= off + size; at += 4) {
                std::uint32_t b = u32(at);
                float v;
                std::memcpy(&v, &b, 4);
                std::printf("value %.9g 0x%08x\n", double(v), b);
            }
        }
    }
    return 0;
}

std::string base64Decode(const std::string& in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    unsigned acc = 0;
    int n = 0;
    for (char c : in) {
        int v = val(c);
        if (v < 0) continue;
        acc = acc << 6 | unsigned(v);
        if ((n += 6) >= 8) {
            n -= 8;
            out += char((acc >> n) & 0xFF);
        }
    }
    return out;
}

int compare(const std::string& a, const std::string& b, long shift) {
    std::vector<float> x, y;
    SF_INFO ix, iy;
    if (!readMono(a, x, ix)) return fail("cannot read " + a);
    if (!readMono(b, y, iy)) return fail("cannot read " + b);
    if (ix.samplerate != iy.samplerate) {
        std::printf("sample rates differ: %d and %d\n", ix.samplerate, iy.samplerate);
        return 1;
    }
    std::size_t n = x.size();
    if (shift >= 0 && y.size() >= std::size_t(shift) && y.size() - std::size_t(shift) < n)
        n = y.size() - std::size_t(shift);
    std::size_t differ = 0, first = 0;
    double maxDiff = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float p = x[i], q = y[i + std::size_t(shift)];
        if (bits(p) != bits(q)) {
            if (differ++ == 0) first = i;
            maxDiff = std::fmax(maxDiff, std::fabs(double(p) - double(q)));
        }
    }
    if (x.size() != y.size() - std::size_t(shift))
        std::printf("lengths differ: %zu and %zu samples (shift %ld)\n", x.size(), y.size(), shift);
    if (differ == 0) {
        std::printf("identical: %zu samples\n", n);
        return x.size() == y.size() - std::size_t(shift) ? 0 : 1;
    }
    std::printf("%zu of %zu samples differ, first at %zu: %.9g (0x%08x) and %.9g (0x%08x), largest difference %.3g\n",
                differ, n, first, double(x[first]), bits(x[first]), double(y[first + std::size_t(shift)]),
                bits(y[first + std::size_t(shift)]), maxDiff);
    return 1;
}

// The bundle's audio effect, created and given the state as a host restores
// a session; module keeps the bundle loaded. Null with the reason in error.
std::unique_ptr<host::Processor> restored(const std::string& bundle, const std::vector<std::uint8_t>& state,
                                          std::unique_ptr<host::Module>& module, std::string& error) {
    module = host::Module::load(bundle, error);
    if (!module) return nullptr;
    char cid[16];
    std::string name;
    if (!host::findAudioEffectClass(module->factory(), cid, name, error)) return nullptr;
    auto proc = host::Processor::create(module->factory(), cid, error);
    if (proc && !proc->setState(state)) {
        error = "state refused";
        return nullptr;
    }
    return proc;
}

int settled(const std::string& bundle, const std::string& statePath, const std::string& in, const std::string& out,
            int block) {
    std::vector<float> x;
    SF_INFO info;
    if (!readMono(in, x, info)) return fail("cannot read " + in);
    std::ifstream sf(statePath, std::ios::binary);
    std::vector<std::uint8_t> state((std::istreambuf_iterator<char>(sf)), std::istreambuf_iterator<char>());
    std::string error;
    std::unique_ptr<host::Module> module;
    auto proc = restored(bundle, state, module, error);
    if (!proc) return fail(error);
    if (!proc->activate(info.samplerate, block, error)) return fail(error);
    std::vector<float> silence(std::size_t(block), 0.0f);
    std::vector<float> scratch(std::size_t(block), 0.0f);
    proc->process(silence.data(), scratch.data(), block, {});
    if (!proc->activate(info.samplerate, block, error)) return fail(error);
    std::vector<float> y(x.size());
    for (std::size_t at = 0; at < x.size(); at += std::size_t(block)) {
        int n = int(std::min<std::size_t>(std::size_t(block), x.size() - at));
        proc->process(x.data() + at, y.data() + at, n, {});
    }
    return writeMono(out, info.samplerate, y) ? 0 : fail("cannot write " + out);
}

int settledStereo(const std::vector<std::string>& a) {
    const std::string& bundle = a[1];
    const int block = std::atoi(a[7].c_str());
    std::vector<float> x[2];
    SF_INFO info[2];
    for (int c = 0; c < 2; ++c) {
        if (!readMono(a[3 + c], x[c], info[c])) return fail("cannot read " + a[3 + c]);
    }
    if (x[0].size() != x[1].size() || info[0].samplerate != info[1].samplerate) {
        return fail("the two channels differ in length or rate");
    }
    std::ifstream sf(a[2], std::ios::binary);
    std::vector<std::uint8_t> state((std::istreambuf_iterator<char>(sf)), std::istreambuf_iterator<char>());
    std::string error;
    std::unique_ptr<host::Module> module;
    auto proc = restored(bundle, state, module, error);
    if (!proc) return fail(error);
    const int rate = info[0].samplerate;
    if (!proc->activate(rate, block, error, 2)) return fail(error);
    std::vector<float> silence(std::size_t(block), 0.0f), scratch[2];
    for (auto& s : scratch) s.assign(std::size_t(block), 0.0f);
    const float* quiet[2] = {silence.data(), silence.data()};
    float* sink[2] = {scratch[0].data(), scratch[1].data()};
    proc->processChannels(quiet, sink, block, {});
    if (!proc->activate(rate, block, error, 2)) return fail(error);
    std::vector<float> y[2] = {std::vector<float>(x[0].size()), std::vector<float>(x[0].size())};
    for (std::size_t at = 0; at < x[0].size(); at += std::size_t(block)) {
        int n = int(std::min<std::size_t>(std::size_t(block), x[0].size() - at));
        const float* in[2] = {x[0].data() + at, x[1].data() + at};
        float* out[2] = {y[0].data() + at, y[1].data() + at};
        proc->processChannels(in, out, n, {});
    }
    for (int c = 0; c < 2; ++c) {
        if (!writeMono(a[5 + c], rate, y[c])) return fail("cannot write " + a[5 + c]);
    }
    return 0;
}

// The first sample at which y, computed from x by e, differs from want (as
// bit patterns), or want's size. The engine runs in blocks of `block`.
std::size_t firstDifference(engine* e, const std::vector<float>& x, const std::vector<float>& want, std::size_t block) {
    std::vector<float> y(block);
    for (std::size_t at = 0; at < want.size(); at += block) {
        std::size_t n = std::min(block, want.size() - at);
        const float* in[1] = {x.data() + at};
        float* out[1] = {y.data()};
        engine_process(e, in, out, n);
        for (std::size_t i = 0; i < n; ++i)
            if (bits(y[i]) != bits(want[at + i])) return at + i;
    }
    return want.size();
}

// Silence leaves the delay memory at zero and the smoothers where they are,
// so after N silent samples a plug-in differs from a fresh one only in its
// LFO's phase. The search steps one engine over the silence and, at each
// candidate, tries a copy of it (with memory of its own, zero as the
// original's is) on the input, stopping at the first differing sample:
// cheap, as a wrong phase shows within a few milliseconds. The N it finds is
// then confirmed through the bundle itself, over the whole bounce.
int afterSilence(const std::string& bundle, const std::string& statePath, const std::string& in,
                 const std::string& bouncePath, std::size_t cycle, std::size_t max) {
    const std::size_t block = 8192;  // the bounce's blocks
    std::vector<float> x, want;
    SF_INFO info, bi;
    if (!readMono(in, x, info)) return fail("cannot read " + in);
    if (!readMono(bouncePath, want, bi)) return fail("cannot read " + bouncePath);
    if (want.size() != x.size()) return fail("the bounce and its input differ in length");
    std::ifstream sf(statePath, std::ios::binary);
    std::vector<std::uint8_t> state((std::istreambuf_iterator<char>(sf)), std::istreambuf_iterator<char>());
    if (state.size() != 12 || cycle == 0) return fail("a state of three floats and a cycle are needed");

    engine idle;
    engine_init(&idle);
    for (std::uint64_t k = 0; k < 3; ++k) {
        float v;
        std::memcpy(&v, state.data() + 4 * k, 4);  // little-endian, as the state is
        engine_set_parameter(&idle, k, v);         // Rate, Amount, Feedback: the engine's indices
    }
    engine_set_sample_rate(&idle, float(info.samplerate));
    std::vector<float> idleMem(engine_mem_req(&idle) / sizeof(float) + 1, 0.0f);
    std::vector<float> tryMem(idleMem.size());
    engine_mem_set(&idle, idleMem.data());
    engine_reset(&idle);
    std::vector<float> silence(cycle, 0.0f), scratch(cycle);
    const float* s[1] = {silence.data()};
    float* o[1] = {scratch.data()};
    std::size_t n = 0, latest = 0;
    const fp_env_state fp = fp_env_flush_denormals();  // as the plug-in runs its blocks
    for (;;) {
        engine trial = idle;
        std::fill(tryMem.begin(), tryMem.end(), 0.0f);
        engine_mem_set(&trial, tryMem.data());
        std::size_t first = firstDifference(&trial, x, want, block);
        if (first == want.size()) break;
        latest = std::max(latest, first);
        if ((n += cycle) > max) {
            fp_env_restore(fp);
            std::printf("no N up to %zu: the longest match was %zu samples\n", max, latest);
            return 1;
        }
        engine_process(&idle, s, o, cycle);
    }
    fp_env_restore(fp);

    // The bundle, as the host ran it: restored, activated, N samples of
    // silence in CYCLE blocks, then the input in bounce blocks.
    std::string error;
    std::unique_ptr<host::Module> module;
    auto proc = restored(bundle, state, module, error);
    if (!proc) return fail(error);
    if (!proc->activate(info.samplerate, int(std::max(block, cycle)), error)) return fail(error);
    proc->process(nullptr, nullptr, 0, {});
    if (!proc->reactivate(error)) return fail(error);
    for (std::size_t done = 0; done < n; done += cycle) proc->process(silence.data(), scratch.data(), int(cycle), {});
    std::vector<float> y(x.size());
    for (std::size_t at = 0; at < x.size(); at += block) {
        int m = int(std::min(block, x.size() - at));
        proc->process(x.data() + at, y.data() + at, m, {});
    }
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (bits(y[i]) != bits(want[i])) {
            std::printf("N %zu found, but the bundle after N silent samples differs at %zu\n", n, i);
            return 1;
        }
    }
    std::printf("N %zu: identical %zu samples\n", n, y.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty()) return fail("no command");
    const std::string& cmd = a[0];
    if ((cmd == "impulse" || cmd == "noise") && a.size() == 5) {
        int rate = std::atoi(a[2].c_str());
        std::size_t n = std::strtoull(a[3].c_str(), nullptr, 10);
        std::vector<float> s(n, 0.0f);
        if (cmd == "impulse") {
            std::size_t at = std::strtoull(a[4].c_str(), nullptr, 10);
            if (at >= n) return fail("impulse past the end");
            s[at] = 1.0f;
        } else {
            std::uint32_t state = std::uint32_t(std::strtoul(a[4].c_str(), nullptr, 10));
            for (float& v : s) {
                state = state * 1664525u + 1013904223u;
                v = float(state >> 8) * (1.0f / 16777216.0f) - 0.5f;
            }
        }
        return writeMono(a[1], rate, s) ? 0 : fail("cannot write " + a[1]);
    }
    if (cmd == "fill" && a.size() == 3) {
        std::vector<float> from;
        SF_INFO fi;
        if (!readMono(a[2], from, fi)) return fail("cannot read " + a[2]);
        SF_INFO info{};
        SNDFILE* f = sf_open(a[1].c_str(), SFM_RDWR, &info);
        if (f == nullptr) return fail("cannot open " + a[1]);
        if (info.channels != 1 || info.frames != sf_count_t(from.size()) || info.samplerate != fi.samplerate) {
            sf_close(f);
            return fail("fill needs the same rate, length and one channel");
        }
        sf_seek(f, 0, SEEK_SET);
        sf_count_t n = sf_writef_float(f, from.data(), sf_count_t(from.size()));
        sf_close(f);
        return n == sf_count_t(from.size()) ? 0 : fail("short write to " + a[1]);
    }
    if (cmd == "cmp" && (a.size() == 3 || a.size() == 4))
        return compare(a[1], a[2], a.size() == 4 ? std::atol(a[3].c_str()) : 0);
    if (cmd == "peak" && a.size() == 2) {
        std::vector<float> x;
        SF_INFO info;
        if (!readMono(a[1], x, info)) return fail("cannot read " + a[1]);
        float peak = 0;
        for (float v : x) peak = std::fmax(peak, std::fabs(v));
        std::printf("%.9g\n", double(peak));
        return 0;
    }
    if (cmd == "info" && a.size() == 2) {
        SF_INFO info{};
        SNDFILE* f = sf_open(a[1].c_str(), SFM_READ, &info);
        if (f == nullptr) return fail("cannot read " + a[1]);
        sf_close(f);
        std::printf("rate %d channels %d frames %lld format 0x%x\n", info.samplerate, info.channels,
                    (long long)info.frames, unsigned(info.format));
        return 0;
    }
    const std::string out = a.size() == 3 ? a[2] : "";
    if (cmd == "state-from-preset" && (a.size() == 2 || a.size() == 3)) {
        std::ifstream in(a[1], std::ios::binary);
        if (!in) return fail("cannot read " + a[1]);
        std::stringstream ss;
        ss << in.rdbuf();
        return printPresetState(ss.str(), out);
    }
    if (cmd == "state-from-base64" && (a.size() == 2 || a.size() == 3))
        return printPresetState(base64Decode(a[1]), out);
    if (cmd == "settled" && a.size() == 6) return settled(a[1], a[2], a[3], a[4], std::atoi(a[5].c_str()));
    if (cmd == "settled-stereo" && a.size() == 8) return settledStereo(a);
    if (cmd == "after-silence" && a.size() == 7)
        return afterSilence(a[1], a[2], a[3], a[4], std::strtoull(a[5].c_str(), nullptr, 10),
                            std::strtoull(a[6].c_str(), nullptr, 10));
    return fail("unknown command or wrong arguments: " + cmd);
}
