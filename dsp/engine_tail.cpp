// The tail's length, worked out in double precision off the audio thread.
// engine_feedback_reach is the one part on the audio thread: it reads the
// engine and calls no library function.
#include <cmath>

#include "dsp/engine.h"

float engine_feedback_reach(const engine* e) {
    const float current = dh_approx_abs(e->flanger.comb.fb.current);
    const float target = dh_approx_abs(e->flanger.comb.fb.target);
    return target > current ? target : current;  // a NaN current stays NaN
}

float engine_feedback_gain(float feedback) { return feedback * dh_flanger_feedback_scale; }

// Once the input stops, each memory cell v is the feedback gain times an
// interpolation between two cells one loop delay back (a + 1 and a + 2
// cells, a + 2 <= ceil(fs * 1 ms) + 1), so every loop delay the memory's
// peak shrinks at least by the gain. Each output sample adds two taps of the
// memory no further back than its length (below ceil(fs * 2 ms) + 2) with
// gains summing to 2 * 0.7071: it is 120 dB down once the memory's peak,
// times that sum, is.
double engine_tail_samples(double feedback_reach, double sample_rate) {
    const double g = std::fabs(feedback_reach);
    if (!(g < 1.0)) return HUGE_VAL;
    const double reach = std::ceil(static_cast<double>(dh_comb_max_delay) * sample_rate) + 2.0;
    if (g == 0.0) return reach;
    const double loop = std::ceil(static_cast<double>(dh_comb_fb_delay) * sample_rate) + 1.0;
    const double out_gain = 2.0 * static_cast<double>(dh_comb_mix_gain);
    const double trips = std::ceil(std::log(1e-6 / out_gain) / std::log(g));
    return reach + trips * loop;
}

uint32_t engine_tail_count(float feedback_reach, float sample_rate) {
    constexpr uint32_t most = UINT32_MAX - 1;
    const double n = engine_tail_samples(static_cast<double>(feedback_reach), static_cast<double>(sample_rate));
    return n < static_cast<double>(most) ? static_cast<uint32_t>(n) : most;
}
