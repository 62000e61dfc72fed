// Debian's LADSPA flangers as peers: DJ Flanger, Flanger and TAP
// Chorus/Flanger, each set as close to the module's settings as its ports
// allow (a 5 Hz sine sweep over 0 to 2 ms with 60 % feedback), with the
// ports that stand for a changing parameter moved as the module's are.
#include <ladspa.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/peer.h"
#include "loader/shared_library.h"

namespace peers {

namespace {

// Which of the module's parameters a port stands for.
enum class Stands { none, rate, amount, feedback };

// A control port by name, its value for the first and the second setting.
struct PortSetting {
    // Must equal the plug-in's own port name character for character, since load matches it with
    // strcmp.
    const char* port;
    Stands stands;
    // Index 0 is what load starts with and what even blocks use. Index 1 is used on odd blocks,
    // and only when the mode moves this parameter. A port that stands for none repeats one value.
    float value[2];
};

// file is looked up inside the directory given to loadLadspa, and label picks one plug-in among
// those the library may hold.
struct LadspaChoice {
    const char* name;
    const char* file;
    const char* label;
    std::vector<PortSetting> settings;
};

float f(double v) { return static_cast<float>(v); }

// The shared percentages and rates are converted to each port's unit here. Amount 100 and 99 %
// times 0.02 give 2 and 1.98 ms, and a port that takes a period gets 1/5 = 0.2 s and 1/5.1, about
// 0.196 s.
std::vector<LadspaChoice> choices() {
    return {
        {"DJ Flanger",
         "dj_flanger_1438.so",
         "djFlanger",
         {{"LFO sync", Stands::none, {0.0f, 0.0f}},
          {"LFO period (s)", Stands::rate, {f(1.0 / rateHz[0]), f(1.0 / rateHz[1])}},
          {"LFO depth (ms)", Stands::amount, {f(amountPercent[0] * 0.02), f(amountPercent[1] * 0.02)}},
          {"Feedback (%)", Stands::feedback, {f(feedbackPercent[0]), f(feedbackPercent[1])}}}},
        {"Flanger",
         "flanger_1191.so",
         "flanger",
         {{"Delay base (ms)", Stands::none, {1.0f, 1.0f}},
          {"Max slowdown (ms)", Stands::amount, {f(amountPercent[0] * 0.02), f(amountPercent[1] * 0.02)}},
          {"LFO frequency (Hz)", Stands::rate, {f(rateHz[0]), f(rateHz[1])}},
          {"Feedback", Stands::feedback, {f(feedbackPercent[0] * 0.01), f(feedbackPercent[1] * 0.01)}}}},
        {"TAP Chorus/Flanger",
         "tap_chorusflanger.so",
         "tap_chorusflanger",
         {{"Frequency [Hz]", Stands::rate, {f(rateHz[0]), 4.9f}},  // 5 Hz is the port's top
          {"L/R Phase Shift [deg]", Stands::none, {90.0f, 90.0f}},
          {"Depth [%]", Stands::amount, {f(amountPercent[0]), f(amountPercent[1])}},
          {"Delay [ms]", Stands::none, {1.0f, 1.0f}},
          {"Contour [Hz]", Stands::none, {100.0f, 100.0f}},
          {"Dry Level [dB]", Stands::none, {0.0f, 0.0f}},
          {"Wet Level [dB]", Stands::none, {0.0f, 0.0f}}}},
    };
}

bool moves(Stands s, Mode m) {
    return (s == Stands::rate && changesRate(m)) || (s == Stands::amount && changesAmount(m)) ||
           (s == Stands::feedback && changesFeedback(m));
}

class LadspaPeer : public Peer {
public:
    // Finds the descriptor, sorts its ports, then makes the main instance. That order matters
    // because makeInstance connects ports to elements of controls, which must have its final size
    // and values by then. On failure it sets error and returns false.
    bool load(const std::string& dir, const LadspaChoice& choice, std::string& error) {
        const std::string path = dir + "/" + choice.file;
        if (!library.open(path, error)) return false;
        auto fn = reinterpret_cast<LADSPA_Descriptor_Function>(library.symbol("ladspa_descriptor"));
        // Descriptors are asked for by rising index until the label matches or the library returns
        // null, which marks the end of its list. A missing entry symbol skips the loop and ends in
        // the same error as an unknown label.
        for (unsigned long i = 0; fn != nullptr && desc == nullptr; ++i) {
            const LADSPA_Descriptor* d = fn(i);
            if (d == nullptr) break;
            if (std::strcmp(d->Label, choice.label) == 0) desc = d;
        }
        if (desc == nullptr) {
            error = path + ": no plug-in labelled " + choice.label;
            return false;
        }
        const unsigned long ports = desc->PortCount;
        // Sized once for all ports, audio ones included, so that a port number is also its index.
        // Resizing it later would leave the instances with dangling pointers.
        controls.assign(ports, 0.0f);
        for (unsigned long i = 0; i < ports; ++i) {
            const LADSPA_PortDescriptor pd = desc->PortDescriptors[i];
            if (!LADSPA_IS_PORT_CONTROL(pd)) {
                (LADSPA_IS_PORT_INPUT(pd) ? audioIn : audioOut).push_back(i);
                continue;
            }
            // Control outputs need no setting; they keep their slot in controls as a place for the
            // plug-in to write.
            if (!LADSPA_IS_PORT_INPUT(pd)) continue;
            const PortSetting* s = nullptr;
            for (const PortSetting& c : choice.settings) {
                if (std::strcmp(c.port, desc->PortNames[i]) == 0) s = &c;
            }
            // Every control input must be listed in the choice, so a port with a different name
            // stops the load instead of running at an arbitrary value.
            if (s == nullptr) {
                error = path + ": no setting for port \"" + desc->PortNames[i] + "\"";
                return false;
            }
            controls[i] = s->value[0];
            if (s->stands != Stands::none) moving.push_back({i, s->stands, {s->value[0], s->value[1]}});
        }
        instance = makeInstance();
        if (instance == nullptr) {
            error = path + ": instantiate failed";
            return false;
        }
        channels = static_cast<int>(audioIn.size());
        name = choice.name;
        if (channels > 1) name += " (stereo)";
        return true;
    }
    // Instances go before the members do, because desc and its functions live in the library.
    // After a failed load instance is null and there is nothing to destroy.
    ~LadspaPeer() override {
        dropInstances();
        if (instance != nullptr) destroyInstance(instance);
    }

    void run(const float* in, float* out, int n, Mode mode, bool odd) override {
        // Writing to controls is enough, as the ports already point there. In Mode::rate an odd
        // block gives the rate port value[1] and the others value[0]; an even block puts value[0]
        // back everywhere.
        for (const Moving& p : moving) controls[p.port] = p.value[odd && moves(p.stands, mode) ? 1 : 0];
        // Every input side reads the same samples; every output side writes
        // the one output buffer (a stereo peer's two outputs overwrite it).
        for (unsigned long p : audioIn) desc->connect_port(instance, p, const_cast<float*>(in));
        for (unsigned long p : audioOut) desc->connect_port(instance, p, out);
        desc->run(instance, static_cast<unsigned long>(n));
    }

    double addInstance() override {
        const auto start = std::chrono::steady_clock::now();
        LADSPA_Handle h = makeInstance();
        const auto end = std::chrono::steady_clock::now();
        // Stored after the clock is read, so the vector's growth is not timed.
        if (h != nullptr) extra.push_back(h);
        return std::chrono::duration<double, std::nano>(end - start).count();
    }
    void dropInstances() override {
        for (LADSPA_Handle h : extra) destroyInstance(h);
        extra.clear();
    }

private:
    struct Moving {
        unsigned long port;
        Stands stands;
        float value[2];
    };
    // An instance with its control ports connected, activated.
    LADSPA_Handle makeInstance() {
        LADSPA_Handle h = desc->instantiate(desc, static_cast<unsigned long>(sampleRate));
        if (h == nullptr) return nullptr;
        // Audio ports are left out here; run connects them on each block. All instances share the
        // one controls array.
        for (unsigned long i = 0; i < desc->PortCount; ++i) {
            if (LADSPA_IS_PORT_CONTROL(desc->PortDescriptors[i])) desc->connect_port(h, i, &controls[i]);
        }
        if (desc->activate != nullptr) desc->activate(h);
        return h;
    }
    void destroyInstance(LADSPA_Handle h) {
        // activate and deactivate are optional in LADSPA and may be null, while cleanup is not.
        if (desc->deactivate != nullptr) desc->deactivate(h);
        desc->cleanup(h);
    }
    loader::SharedLibrary library;  // declared first, so closed last
    const LADSPA_Descriptor* desc = nullptr;
    LADSPA_Handle instance = nullptr;
    std::vector<LADSPA_Data> controls;
    std::vector<unsigned long> audioIn, audioOut;
    std::vector<Moving> moving;
    // These only exist to be counted and timed; run processes the main instance alone.
    std::vector<LADSPA_Handle> extra;
};

}  // namespace

int ladspaChoiceCount() { return static_cast<int>(choices().size()); }

std::unique_ptr<Peer> loadLadspa(const std::string& dir, int choice, std::string& error) {
    auto p = std::make_unique<LadspaPeer>();
    // choice must lie in 0 to ladspaChoiceCount() - 1. The table is a temporary that lasts until
    // load returns, so load copies what it keeps.
    if (!p->load(dir, choices()[static_cast<std::size_t>(choice)], error)) return nullptr;
    return p;
}

}  // namespace peers
