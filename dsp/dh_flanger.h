// Flanger: a sine LFO sweeping the comb's feedforward delay around its centre.
//   ff_delay = centre_delay + sin(2 pi phase) * amount
//   v = x + fb * (v delayed by 1 ms);  y = 0.7071 v + 0.7071 (v delayed by ff_delay)
// Names: dh_flanger_ is this module's record and operations (module, verb).
//
// dh_flanger_update_coeffs_ctrl, dh_flanger_tick and dh_flanger_process are
// the engine's reference: a block exactly as the flanger is defined, one
// step after another over the dh_ modules. engine_process runs faster forms
// of it (the map at the top of dsp/engine.cpp) that must give the same bits;
// tests/dsp compares them with this.
#pragma once

#include <cstdint>

#include "dsp/dh_comb.h"
#include "dsp/dh_lfo.h"

struct dh_flanger {
    dh_lfo lfo;
    dh_comb comb;
    float centre_delay;
    float amount;
    dh_comb_memory memory;
};

inline constexpr float dh_flanger_amount_scale = 1.0000001e-5f;  // 0x3727C5AD: 0.01 * 0.001
inline constexpr float dh_flanger_feedback_scale = 0.01f;        // 0x3C23D70A

inline void dh_flanger_setup(dh_flanger* f) {
    dh_lfo_setup(&f->lfo);
    dh_comb_setup(&f->comb);
    f->centre_delay = 0.001f;
    f->amount = 0.0f;
}

inline void dh_flanger_prepare(dh_flanger* f, float sample_rate) {
    dh_lfo_prepare(&f->lfo, sample_rate);
    dh_comb_prepare(&f->comb, sample_rate);
}

inline void dh_flanger_clear(dh_flanger* f) {
    dh_lfo_clear(&f->lfo);
    f->comb.ff_delay = f->centre_delay + (f->amount * 0.0f);
    dh_comb_clear(&f->comb, &f->memory, 0.0f);
}

inline void dh_flanger_set_parameter(dh_flanger* f, uint64_t index, float value) {
    switch (index) {
        case 0: f->lfo.frequency = value; break;
        case 1: f->amount = value * dh_flanger_amount_scale; break;
        case 2: f->comb.fb.target = value * dh_flanger_feedback_scale; break;
        default: break;
    }
}

// The block-rate updates before a block's first sample: a Rate change takes
// effect here, and the gains' change marks are cleared.
inline void dh_flanger_update_coeffs_ctrl(dh_flanger* f) {
    dh_lfo_update_coeffs_ctrl(&f->lfo);
    dh_comb_update_coeffs_ctrl(&f->comb);
}

// One sample: the LFO ticks, the sweep target follows it, the gains and the
// delay take one smoothing step, and the comb ticks.
inline float dh_flanger_tick(dh_flanger* f, float x) {
    const float s = dh_lfo_tick(&f->lfo);
    f->comb.ff_delay = f->centre_delay + (s * f->amount);
    dh_comb_update_coeffs_ctrl(&f->comb);
    dh_comb_update_coeffs_sample(&f->comb);
    return dh_comb_tick(&f->comb, &f->memory, x);
}

// n samples from in to out (may be the same array) over an attached, cleared
// memory block.
inline void dh_flanger_process(dh_flanger* f, const float* in, float* out, uint64_t n) {
    dh_flanger_update_coeffs_ctrl(f);
    for (uint64_t i = 0; i < n; ++i) out[i] = dh_flanger_tick(f, in[i]);
}
