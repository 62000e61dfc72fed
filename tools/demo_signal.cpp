#include "tools/demo_signal.h"

#include <cmath>
#include <cstdint>

namespace render {

namespace {

// Sawtooth with the polyBLEP correction at the wrap, so the chord's
// harmonics stay clean lines instead of aliasing into a haze.
struct Saw {
    double phase = 0, step = 0;
    double tick() {
        double v = 2 * phase - 1;
        if (phase < step) {
            double t = phase / step;
            v -= t + t - t * t - 1;
        } else if (phase > 1 - step) {
            double t = (phase - 1) / step;
            v -= t * t + t + t + 1;
        }
        phase += step;
        if (phase >= 1) phase -= 1;
        return v;
    }
};

class DemoSignal : public Source {
public:
    DemoSignal(double rate, int ch) : sr(rate), nch(ch), total(static_cast<std::int64_t>(demoSeconds * rate)) {
        const double chord[] = {110.0, 138.59, 164.81, 220.0};  // A2 C#3 E3 A3
        for (int k = 0; k < 4; ++k) saws[k].step = chord[k] / sr;
    }
    int channels() const override { return nch; }
    double sampleRate() const override { return sr; }
    std::int64_t frames() const override { return total; }
    std::int64_t read(float* out, std::int64_t n) override {
        std::int64_t k = 0;
        for (; k < n && pos < total; ++k, ++pos) {
            float v = static_cast<float>(sample(static_cast<double>(pos) / sr));
            for (int c = 0; c < nch; ++c) out[k * nch + c] = v;
        }
        return k;
    }

private:
    // Fade of 10 ms at both ends of a segment, against clicks.
    static double envelope(double t, double start, double end) {
        if (t < start || t >= end) return 0;
        double fade = 0.01;
        return std::fmin(1.0, std::fmin((t - start) / fade, (end - t) / fade));
    }
    double sample(double t) {
        double chord = 0;
        for (Saw& s : saws) chord += s.tick();
        double v = 0.08 * chord * envelope(t, 0.0, 3.0);
        // Four bursts of 0.6 s with 0.15 s of silence after each.
        double burst = 0;
        for (int b = 0; b < 4; ++b) burst += envelope(t, 3.0 + 0.75 * b, 3.6 + 0.75 * b);
        if (burst > 0) v += 0.25 * burst * noise();
        return v;
    }
    // xorshift64*, fixed seed: the demo is the same on every run.
    double noise() {
        rng ^= rng >> 12;
        rng ^= rng << 25;
        rng ^= rng >> 27;
        std::uint64_t r = rng * 2685821657736338717ull;
        return static_cast<double>(r >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    double sr;
    int nch;
    std::int64_t total;
    std::int64_t pos = 0;
    Saw saws[4];
    std::uint64_t rng = 0x9E3779B97F4A7C15ull;
};

}  // namespace

std::unique_ptr<Source> makeDemoSignal(double sampleRate, int channels) {
    return std::make_unique<DemoSignal>(sampleRate, channels);
}

}  // namespace render
