// The module beside the flangers Debian ships as LADSPA plug-ins, in one
// process on one core: the same noise, the same blocks, rounds interleaved.
//
// The module is loaded from its bundle and driven through the processor's
// process, as a host does: one empty change list per block with fixed
// settings, or a list with one Rate point at offset 0 in every block. The
// peers get the same treatment through their ports (their LFO setting
// changes every block). The calling thread keeps the default floating-point
// setting, as a host's thread that does not flush denormals.
//
// usage: sweepcomb_peers [--bundle PATH] [--ladspa DIR] [--rounds N] [--json]
//                        [--module-only] [--block N] [--mode fixed|change]
//                        [--compare PATH] [--stereo [--stereo-bundle PATH]]
// Prints ns per sample (the median over the rounds) and each peer's time
// over the module's (its throughput ratio) per block size and mode.
// --module-only, --block and --mode narrow the run, e.g. for an instruction
// count under callgrind; --compare adds a second build of the module (its
// bundle at PATH) as one more peer, to time a change against the same
// interleaved rounds. --stereo adds the stereo module (two channels of the
// same noise, its defaults for the stereo controls) and a pair of DJ
// Flanger instances, one per channel, and prints the stereo module's time
// per stereo frame over the mono module's per sample, whose goal is at
// most 2.
#include <dlfcn.h>
#include <ladspa.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/parameters.h"
#include "host/host_context.h"
#include "host/module_loader.h"
#include "host/param_changes.h"
#include "host/plugin_instance.h"
#include "vst3/processor.h"

namespace {

using namespace vst3;

constexpr double sampleRate = 48000.0;
constexpr int blockSizes[] = {32, 256, 4096};
constexpr std::size_t runSamples = 1u << 17;  // per timed run: ~2.7 s of audio
constexpr std::size_t noiseSamples = 1u << 16;

// Rate 5 Hz and its neighbour 5.1 Hz, alternated block by block in the
// changing mode; Amount 100 %, Feedback 60 %.
constexpr double rateHz[2] = {5.0, 5.1};

class Peer {
public:
    virtual ~Peer() = default;
    // n samples from in to out; changing: this block carries a new LFO rate.
    virtual void run(const float* in, float* out, int n, bool changing, unsigned block) = 0;
    std::string name;
    int channels = 1;  // a stereo peer processes the block on both sides
};

// ------------------------------------------------------------- the module

class ModulePeer : public Peer {
public:
    // channels 2: the stereo module, stereo buses, the same input on both.
    static std::unique_ptr<ModulePeer> load(const std::string& bundle, std::string& error, int channels = 1) {
        std::unique_ptr<ModulePeer> p(new ModulePeer());
        p->module = host::Module::load(bundle, error);
        if (!p->module) return nullptr;
        IPluginFactory3* f = p->module->factory();
        char cid[16];
        std::string className;
        if (!host::findAudioEffectClass(f, cid, className, error)) return nullptr;
        void* obj = nullptr;
        if (f->vtbl->createInstance(f, cid, Steinberg_Vst_IComponent_iid.bytes, &obj) != kResultOk) {
            error = "createInstance refused";
            return nullptr;
        }
        p->component = static_cast<IComponent*>(obj);
        IComponent* c = p->component;
        void* a = nullptr;
        c->vtbl->queryInterface(c, Steinberg_Vst_IAudioProcessor_iid.bytes, &a);
        p->audio = static_cast<IAudioProcessor*>(a);
        c->vtbl->initialize(c, &host::hostContext);
        p->channels = channels;
        p->second.resize(blockSizes[2]);
        if (channels == 2) {
            SpeakerArrangement in = kStereo, out = kStereo;
            if (p->audio->vtbl->setBusArrangements(p->audio, &in, 1, &out, 1) != kResultTrue) {
                error = "stereo buses refused";
                return nullptr;
            }
        }
        ProcessSetup setup{kRealtime, kSample32, blockSizes[2], sampleRate};
        p->audio->vtbl->setupProcessing(p->audio, &setup);
        c->vtbl->activateBus(c, kAudio, kInput, 0, 1);
        c->vtbl->activateBus(c, kAudio, kOutput, 0, 1);
        c->vtbl->setActive(c, 1);
        p->audio->vtbl->setProcessing(p->audio, 1);

        const ParameterInData& r = parameterInData[0];
        for (int i = 0; i < 2; ++i) p->rates[i].add(parameterIdRate).add(0, parameterMapToNormalized(r, rateHz[i]));
        host::ParameterChanges settings;
        settings.add(parameterIdRate).add(0, parameterMapToNormalized(r, rateHz[0]));
        settings.add(parameterIdAmount).add(0, 1.0);
        settings.add(parameterIdFeedback).add(0, parameterMapToNormalized(parameterInData[2], 60.0));
        float x = 0.0f, y = 0.0f;
        p->block(&x, &y, 1, settings.changes());
        p->name = "sweepcomb";
        return p;
    }
    ~ModulePeer() override {
        if (component == nullptr) return;
        audio->vtbl->setProcessing(audio, 0);
        component->vtbl->setActive(component, 0);
        component->vtbl->terminate(component);
        audio->vtbl->release(audio);
        component->vtbl->release(component);
    }
    void run(const float* in, float* out, int n, bool changing, unsigned block) override {
        this->block(in, out, n, changing ? rates[block % 2].changes() : fixed.changes());
    }

private:
    ModulePeer() = default;
    void block(const float* in, float* out, int n, IParameterChanges* changes) {
        inputs[0] = inputs[1] = const_cast<float*>(in);
        outputs[0] = out;
        outputs[1] = second.data();  // the right channel's output, not looked at
        AudioBusBuffers inBus{channels, 0, {inputs}};
        AudioBusBuffers outBus{channels, 0, {outputs}};
        ProcessData d{};
        d.processMode = kRealtime;
        d.symbolicSampleSize = kSample32;
        d.numSamples = n;
        d.numInputs = 1;
        d.numOutputs = 1;
        d.inputs = &inBus;
        d.outputs = &outBus;
        d.inputParameterChanges = changes;
        audio->vtbl->process(audio, &d);
    }
    std::unique_ptr<host::Module> module;
    IComponent* component = nullptr;
    IAudioProcessor* audio = nullptr;
    host::ParameterChanges fixed;  // no queues: what a host sends when nothing moves
    host::ParameterChanges rates[2];
    float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    std::vector<float> second;
};

// -------------------------------------------------------- LADSPA peers

// A control port by name, its value per LFO rate (the same for both when
// the port is not the LFO's).
struct PortSetting {
    const char* port;
    float value[2];
};

struct LadspaChoice {
    const char* name;
    const char* file;
    const char* label;
    std::vector<PortSetting> settings;
};

class LadspaPeer : public Peer {
public:
    static std::unique_ptr<LadspaPeer> load(const std::string& dir, const LadspaChoice& choice, std::string& error) {
        std::unique_ptr<LadspaPeer> p(new LadspaPeer());
        const std::string path = dir + "/" + choice.file;
        p->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (p->handle == nullptr) {
            error = path + ": " + dlerror();
            return nullptr;
        }
        auto fn = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(p->handle, "ladspa_descriptor"));
        for (unsigned long i = 0; fn != nullptr && p->desc == nullptr; ++i) {
            const LADSPA_Descriptor* d = fn(i);
            if (d == nullptr) break;
            if (std::strcmp(d->Label, choice.label) == 0) p->desc = d;
        }
        if (p->desc == nullptr) {
            error = path + ": no plug-in labelled " + choice.label;
            return nullptr;
        }
        p->instance = p->desc->instantiate(p->desc, static_cast<unsigned long>(sampleRate));
        if (p->instance == nullptr) {
            error = path + ": instantiate failed";
            return nullptr;
        }
        const unsigned long ports = p->desc->PortCount;
        p->controls.assign(ports, 0.0f);
        for (unsigned long i = 0; i < ports; ++i) {
            const LADSPA_PortDescriptor pd = p->desc->PortDescriptors[i];
            if (LADSPA_IS_PORT_CONTROL(pd)) {
                p->desc->connect_port(p->instance, i, &p->controls[i]);
                if (!LADSPA_IS_PORT_INPUT(pd)) continue;
                const PortSetting* s = nullptr;
                for (const PortSetting& c : choice.settings) {
                    if (std::strcmp(c.port, p->desc->PortNames[i]) == 0) s = &c;
                }
                if (s == nullptr) {
                    error = path + ": no setting for port \"" + p->desc->PortNames[i] + "\"";
                    return nullptr;
                }
                p->controls[i] = s->value[0];
                if (s->value[1] != s->value[0]) p->lfo.push_back({i, {s->value[0], s->value[1]}});
            } else {
                (LADSPA_IS_PORT_INPUT(pd) ? p->audioIn : p->audioOut).push_back(i);
            }
        }
        p->channels = static_cast<int>(p->audioIn.size());
        if (p->desc->activate != nullptr) p->desc->activate(p->instance);
        p->name = choice.name;
        if (p->channels > 1) p->name += " (stereo)";
        return p;
    }
    ~LadspaPeer() override {
        if (instance != nullptr) {
            if (desc->deactivate != nullptr) desc->deactivate(instance);
            desc->cleanup(instance);
        }
        if (handle != nullptr) dlclose(handle);
    }
    void run(const float* in, float* out, int n, bool changing, unsigned block) override {
        for (const Lfo& l : lfo) controls[l.port] = l.value[changing ? block % 2 : 0];
        // Every input side reads the same samples; every output side writes
        // the one output buffer (a stereo peer's two outputs overwrite it).
        for (unsigned long p : audioIn) desc->connect_port(instance, p, const_cast<float*>(in));
        for (unsigned long p : audioOut) desc->connect_port(instance, p, out);
        desc->run(instance, static_cast<unsigned long>(n));
    }

private:
    LadspaPeer() = default;
    struct Lfo {
        unsigned long port;
        float value[2];
    };
    void* handle = nullptr;
    const LADSPA_Descriptor* desc = nullptr;
    LADSPA_Handle instance = nullptr;
    std::vector<LADSPA_Data> controls;
    std::vector<unsigned long> audioIn, audioOut;
    std::vector<Lfo> lfo;
};

// Two instances of a mono peer, one per channel of a stereo track.
class PairPeer : public Peer {
public:
    PairPeer(std::unique_ptr<Peer> a, std::unique_ptr<Peer> b) : left(std::move(a)), right(std::move(b)) {
        name = left->name + " x2";
        channels = 2;
    }
    void run(const float* in, float* out, int n, bool changing, unsigned block) override {
        left->run(in, out, n, changing, block);
        right->run(in, out, n, changing, block);
    }

private:
    std::unique_ptr<Peer> left, right;
};

float f(double v) { return static_cast<float>(v); }

// Each peer as close to the module's settings as its ports allow: a 5 Hz
// sine sweep over 0 to 2 ms with 60 % feedback.
std::vector<LadspaChoice> ladspaChoices() {
    return {
        {"DJ Flanger",
         "dj_flanger_1438.so",
         "djFlanger",
         {{"LFO sync", {0.0f, 0.0f}},
          {"LFO period (s)", {f(1.0 / rateHz[0]), f(1.0 / rateHz[1])}},
          {"LFO depth (ms)", {2.0f, 2.0f}},
          {"Feedback (%)", {60.0f, 60.0f}}}},
        {"Flanger",
         "flanger_1191.so",
         "flanger",
         {{"Delay base (ms)", {1.0f, 1.0f}},
          {"Max slowdown (ms)", {2.0f, 2.0f}},
          {"LFO frequency (Hz)", {f(rateHz[0]), f(rateHz[1])}},
          {"Feedback", {0.6f, 0.6f}}}},
        {"TAP Chorus/Flanger",
         "tap_chorusflanger.so",
         "tap_chorusflanger",
         {{"Frequency [Hz]", {f(rateHz[0]), 4.9f}},  // 5 Hz is the port's top
          {"L/R Phase Shift [deg]", {90.0f, 90.0f}},
          {"Depth [%]", {100.0f, 100.0f}},
          {"Delay [ms]", {1.0f, 1.0f}},
          {"Contour [Hz]", {100.0f, 100.0f}},
          {"Dry Level [dB]", {0.0f, 0.0f}},
          {"Wet Level [dB]", {0.0f, 0.0f}}}},
    };
}

// ------------------------------------------------------------- timing

struct Case {
    Peer* peer;
    int block;
    bool changing;
    std::vector<double> ns;  // ns per sample, one per round
};

double timeRun(Case& c, const std::vector<float>& noise, std::vector<float>& out, unsigned& blockCount) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t pos = 0;
    for (std::size_t done = 0; done < runSamples; done += static_cast<std::size_t>(c.block)) {
        c.peer->run(noise.data() + pos, out.data(), c.block, c.changing, blockCount++);
        pos = (pos + static_cast<std::size_t>(c.block)) % noiseSamples;
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(runSamples);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string jsonName(const std::string& s) {
    std::string o;
    for (char ch : s) o += ch == '"' ? '\'' : ch;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle = SWEEPCOMB_BUNDLE_PATH;
    std::string ladspaDir = "/usr/lib/ladspa";
    int rounds = 41;
    bool json = false, moduleOnly = false;
    int onlyBlock = 0;
    std::string mode, compare;
    bool stereo = false;
    std::string stereoBundle = SWEEPCOMB_STEREO_BUNDLE_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (a == "--ladspa" && i + 1 < argc) {
            ladspaDir = argv[++i];
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--json") {
            json = true;
        } else if (a == "--module-only") {
            moduleOnly = true;
        } else if (a == "--block" && i + 1 < argc) {
            onlyBlock = std::atoi(argv[++i]);
        } else if (a == "--mode" && i + 1 < argc) {
            mode = argv[++i];
        } else if (a == "--compare" && i + 1 < argc) {
            compare = argv[++i];
        } else if (a == "--stereo") {
            stereo = true;
        } else if (a == "--stereo-bundle" && i + 1 < argc) {
            stereoBundle = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--bundle PATH] [--ladspa DIR] [--rounds N] [--json] [--module-only] [--block N] "
                         "[--mode fixed|change] [--compare PATH] [--stereo [--stereo-bundle PATH]]\n",
                         argv[0]);
            return 2;
        }
    }

    // One core for the whole run: the one we started on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::string error;
    std::vector<std::unique_ptr<Peer>> peers;
    auto mod = ModulePeer::load(bundle, error);
    if (!mod) {
        std::fprintf(stderr, "sweepcomb_peers: %s: %s\n", bundle.c_str(), error.c_str());
        return 1;
    }
    peers.push_back(std::move(mod));
    if (!compare.empty()) {
        auto other = ModulePeer::load(compare, error);
        if (!other) {
            std::fprintf(stderr, "sweepcomb_peers: %s: %s\n", compare.c_str(), error.c_str());
            return 1;
        }
        other->name = "sweepcomb at --compare";
        peers.push_back(std::move(other));
    }
    if (stereo) {
        auto st = ModulePeer::load(stereoBundle, error, 2);
        if (!st) {
            std::fprintf(stderr, "sweepcomb_peers: %s: %s\n", stereoBundle.c_str(), error.c_str());
            return 1;
        }
        st->name = "sweepcomb stereo";
        peers.push_back(std::move(st));
    }
    for (const LadspaChoice& s : moduleOnly ? std::vector<LadspaChoice>{} : ladspaChoices()) {
        auto p = LadspaPeer::load(ladspaDir, s, error);
        if (!p) {
            std::fprintf(stderr, "sweepcomb_peers: %s (scripts/install-deps dsp)\n", error.c_str());
            return 1;
        }
        if (stereo && s.name == std::string("DJ Flanger")) {
            auto q = LadspaPeer::load(ladspaDir, s, error);
            if (!q) return 1;
            auto r = LadspaPeer::load(ladspaDir, s, error);
            if (!r) return 1;
            peers.push_back(std::make_unique<PairPeer>(std::move(q), std::move(r)));
        }
        peers.push_back(std::move(p));
    }

    std::vector<float> noise(noiseSamples + blockSizes[2]);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (float& v : noise) v = dist(rng);
    std::vector<float> out(blockSizes[2]);

    std::vector<Case> cases;
    for (int b : blockSizes) {
        if (onlyBlock != 0 && b != onlyBlock) continue;
        for (bool changing : {false, true}) {
            if (!mode.empty() && changing != (mode == "change")) continue;
            for (auto& p : peers) cases.push_back({p.get(), b, changing, {}});
        }
    }
    std::vector<unsigned> blockCounts(peers.size(), 0);
    auto countOf = [&](const Peer* p) -> unsigned& {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].get() == p) return blockCounts[i];
        }
        return blockCounts[0];
    };
    // One untimed round first (page faults, caches, branch history).
    for (Case& c : cases) timeRun(c, noise, out, countOf(c.peer));
    for (int r = 0; r < rounds; ++r) {
        for (Case& c : cases) c.ns.push_back(timeRun(c, noise, out, countOf(c.peer)));
    }

    std::map<std::pair<int, bool>, double> moduleNs;
    for (const Case& c : cases) {
        if (c.peer == peers[0].get()) moduleNs[{c.block, c.changing}] = median(c.ns);
    }

    if (json) {
        std::printf("{\"rounds\": %d, \"cases\": [\n", rounds);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            std::printf("  {\"peer\": \"%s\", \"block\": %d, \"rate_change\": %s, \"ns_per_sample\": %.4f}%s\n",
                        jsonName(c.peer->name).c_str(), c.block, c.changing ? "true" : "false", median(c.ns),
                        i + 1 < cases.size() ? "," : "");
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf(
        "ns per sample at 48 kHz, median of %d interleaved rounds on one core (ratio: the peer's time\n"
        "over sweepcomb's, i.e. how many times sweepcomb's throughput)\n\n",
        rounds);
    std::printf("%-28s %6s  %-16s  %-16s\n", "", "block", "fixed settings", "Rate every block");
    for (int b : blockSizes) {
        if (onlyBlock != 0 && b != onlyBlock) continue;
        for (auto& p : peers) {
            double ns[2] = {NAN, NAN}, ratio[2] = {NAN, NAN};
            for (const Case& c : cases) {
                if (c.peer != p.get() || c.block != b) continue;
                ns[c.changing] = median(c.ns);
                ratio[c.changing] = ns[c.changing] / moduleNs[{b, c.changing}];
            }
            if (p == peers[0]) {
                std::printf("%-28s %6d  %7.2f          %7.2f\n", p->name.c_str(), b, ns[0], ns[1]);
            } else {
                std::printf("%-28s %6d  %7.2f (%4.2fx)  %7.2f (%4.2fx)\n", p->name.c_str(), b, ns[0], ratio[0], ns[1],
                            ratio[1]);
            }
        }
    }
    if (stereo) {
        // Per stereo frame over per mono sample, each its median over the rounds.
        std::printf(
            "\nsweepcomb stereo per frame over sweepcomb per sample (goal: at most 2.00), and DJ Flanger x2's\n"
            "time over the stereo module's:\n");
        for (int b : blockSizes) {
            if (onlyBlock != 0 && b != onlyBlock) continue;
            for (bool changing : {false, true}) {
                if (!mode.empty() && changing != (mode == "change")) continue;
                double st = NAN, pair = NAN;
                for (const Case& c : cases) {
                    if (c.block != b || c.changing != changing) continue;
                    if (c.peer->name == "sweepcomb stereo") st = median(c.ns);
                    if (c.peer->name == "DJ Flanger x2") pair = median(c.ns);
                }
                std::printf("  %6d  %-16s  %4.2f  (DJ Flanger x2: %4.2fx)\n", b,
                            changing ? "Rate every block" : "fixed settings", st / moduleNs[{b, changing}], pair / st);
            }
        }
    }
    return 0;
}
