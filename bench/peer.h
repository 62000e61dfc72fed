// What sweepcomb_peers times: a flanger behind one small interface, run
// block by block in one of five automation modes, and the cost of one more
// instance of it.
#pragma once

#include <memory>
#include <string>

namespace peers {

inline constexpr double sampleRate = 48000.0;

// What changes at the start of every block. The settings are Rate 5 Hz,
// Amount 100 % and Feedback 60 %; a changing parameter takes its second
// value on every other block (Rate 5.1 Hz, Amount 99 %, Feedback 61 %), so
// that every block carries a new one.
enum class Mode { fixed, rate, feedback, amount, all };
inline constexpr Mode modes[] = {Mode::fixed, Mode::rate, Mode::feedback, Mode::amount, Mode::all};
const char* modeName(Mode m);
bool modeOfName(const std::string& s, Mode* m);
inline bool changesRate(Mode m) { return m == Mode::rate || m == Mode::all; }
inline bool changesFeedback(Mode m) { return m == Mode::feedback || m == Mode::all; }
inline bool changesAmount(Mode m) { return m == Mode::amount || m == Mode::all; }

inline constexpr double rateHz[2] = {5.0, 5.1};
inline constexpr double amountPercent[2] = {100.0, 99.0};
inline constexpr double feedbackPercent[2] = {60.0, 61.0};

class Peer {
public:
    virtual ~Peer() = default;
    // n samples from in to out; odd: this block takes the changing
    // parameters' second values (the first otherwise).
    virtual void run(const float* in, float* out, int n, Mode mode, bool odd) = 0;
    // Creates and activates one more instance beside those that exist and
    // keeps it; returns the nanoseconds that took.
    virtual double addInstance() = 0;
    // Tears down every instance addInstance made.
    virtual void dropInstances() = 0;
    std::string name;
    int channels = 1;  // a stereo peer processes the block on both sides
};

// The module's audio effect from the bundle at `path`, driven through the
// processor's process as a host does. channels 2: the stereo module, on
// stereo buses with the same input on both sides.
std::unique_ptr<Peer> loadModule(const std::string& path, std::string& error, int channels = 1);

// Two instances of a mono peer, one per channel of a stereo track.
std::unique_ptr<Peer> pairOf(std::unique_ptr<Peer> left, std::unique_ptr<Peer> right);

// Debian's LADSPA flangers from `dir`, each as close to the module's
// settings as its ports allow.
int ladspaChoiceCount();
std::unique_ptr<Peer> loadLadspa(const std::string& dir, int choice, std::string& error);

}  // namespace peers
