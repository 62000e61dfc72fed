// The baseline engine: engine_process written step by step as the flanger's
// definition reads, over the dh_ modules as they are (per-sample control
// updates, floor on the bit pattern, wrap with floor, every smoother ticked).
// The optimised engine_process must give the same bits; tests/dsp compares
// the two and bench_engine.cpp times both.
#pragma once

#include <cstdint>

#include "dsp/engine.h"

inline void literal_engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger* f = &e->flanger;
    dh_lfo_update_coeffs_ctrl(&f->lfo);
    dh_comb_update_coeffs_ctrl(&f->comb);
    for (uint64_t i = 0; i < n; ++i) {
        const float s = dh_lfo_tick(&f->lfo);
        f->comb.ff_delay = f->centre_delay + (s * f->amount);
        dh_comb_update_coeffs_ctrl(&f->comb);
        dh_comb_update_coeffs_sample(&f->comb);
        y[0][i] = dh_comb_tick(&f->comb, &f->memory, x[0][i]);
    }
}
