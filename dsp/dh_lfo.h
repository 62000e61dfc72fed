// Sine LFO: phase += increment, wrapped into [0, 1); out = sin_cycle(phase).
// Names: dh_lfo_ is this module's record and operations (module, verb).
#pragma once

#include "dsp/dh_approx.h"

struct dh_lfo {
    float sample_period;
    float increment;
    float frequency;
    float frequency_applied;
    float phase;
};

// Increments below this magnitude advance nothing (pattern 0x3380D959).
inline constexpr float dh_lfo_stop_thresh = 5.9999998e-8f;

inline void dh_lfo_setup(dh_lfo* l) { l->frequency = 1.0f; }

inline void dh_lfo_prepare(dh_lfo* l, float sample_rate) { l->sample_period = 1.0f / sample_rate; }

inline void dh_lfo_clear(dh_lfo* l) {
    l->phase = 0.0f;
    l->frequency_applied = l->frequency;
    l->increment = l->sample_period * l->frequency;
}

inline void dh_lfo_update_coeffs_ctrl(dh_lfo* l) {
    // Written as a negation so that a NaN on either side counts as a change.
    if (!(l->frequency == l->frequency_applied)) {
        l->increment = l->sample_period * l->frequency;
        l->frequency_applied = l->frequency;
    }
}

// The step an increment makes per sample: +0 below the stop threshold
// (magnitude compare, so a NaN passes through).
inline float dh_lfo_step(float increment) { return dh_approx_abs(increment) < dh_lfo_stop_thresh ? 0.0f : increment; }

inline float dh_lfo_tick(dh_lfo* l) {
    const float p = l->phase + dh_lfo_step(l->increment);
    l->phase = p - dh_approx_floor(p);
    return dh_approx_sin_cycle(l->phase);
}
