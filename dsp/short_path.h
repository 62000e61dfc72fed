// The short-block path: a block of a few samples one at a time, reading and
// writing the ring in place. The lanes path's ring copy, its pipeline's
// start and end cost more than such a block's own work; hosts that split
// blocks at automation points send many of them. It takes the blocks the
// lanes path admits (lanes_admit), so its steps take the same shortcuts; the
// map at the top of dsp/engine.cpp names them.
#pragma once

#include <cstdint>

#include "dsp/dh_flanger.h"
#include "dsp/lanes1.h"
#include "dsp/lanes_block.h"
#include "dsp/lanes_sweep.h"

namespace {

// The longest block the short path takes.
constexpr uint64_t short_max = 7;

// A block of n <= short_max samples, which lanes_admit<lanes1> took; step
// and the phase lie in [0, 1). With gains_move false every gain has landed.
// Returns whether every output sample was finite.
template <bool gains_move>
bool short_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    assert(n <= short_max && lanes_admit<lanes1>(f));
    dh_comb* c = &f->comb;
    float phase = f->lfo.phase;
    float delay = c->ff_delay_current;
    float target = c->ff_delay;
    const float pole = c->delay_smoother.pole, snap_sq = c->delay_smoother.snap_thresh_sq, fs = c->sample_rate;
    const float centre = f->centre_delay, amount = f->amount;
    dh_comb_gain* gains[lanes_gains] = {&c->blend, &c->ff, &c->fb};
    float g[lanes_gains], g_target[lanes_gains], g_pole[lanes_gains];
    for (int i = 0; i < lanes_gains; ++i) {
        g[i] = gains[i]->current;
        g_target[i] = gains[i]->target;
        g_pole[i] = gains[i]->smoother.pole;
    }
    float* const cells = f->memory.cells;
    const auto len = static_cast<int32_t>(c->length);
    auto k = static_cast<int32_t>(f->memory.write_index);
    const float fb_frac = c->fb_frac;
    // The feedback tap's cell, fb_int before the newest; it moves on with it.
    auto nf = static_cast<int32_t>(k - static_cast<int32_t>(c->fb_int));
    nf += nf < 0 ? len : 0;
    lanes1::i bad = 0;
    for (uint64_t s = 0; s < n; ++s) {
        float p = phase + step;
        if (__builtin_expect(p >= 1.0f, 0)) p = p - 1.0f;
        phase = p;
        target = centre + (sin_unit_phase<lanes1>(p) * amount);
        // A landed gain's step returns it bit for bit, so all three may step.
        if constexpr (gains_move) {
            for (int i = 0; i < lanes_gains; ++i) g[i] = ((g[i] - g_target[i]) * g_pole[i]) + g_target[i];
        }
        delay_smooth(delay, target, pole, snap_sq);
        const float cells_d = delay * fs;
        const int32_t whole = lanes1::trunc(cells_d);
        const float frac = cells_d - lanes1::to_float(whole);
        // dh_comb_tick over the ring as it is.
        const float a = cells[nf];
        const float r = a + lanes1::mul_as_x86(cells[nf == 0 ? len - 1 : nf - 1] - a, fb_frac);
        const float v = lanes1::mul_as_x86(r, g[2]) + in[s];
        k = k + 1 == len ? 0 : k + 1;
        nf = nf + 1 == len ? 0 : nf + 1;
        cells[k] = v;
        int32_t nr = k - whole;
        nr += nr < 0 ? len : 0;
        const float e = cells[nr];
        const float q = e + lanes1::mul_as_x86(cells[nr == 0 ? len - 1 : nr - 1] - e, frac);
        const float y = lanes1::mul_as_x86(q, g[1]) + lanes1::mul_as_x86(v, g[0]);
        out[s] = y;
        bad = bad | non_finite<lanes1>(y);
    }
    f->lfo.phase = phase;
    c->ff_delay = target;
    c->ff_delay_current = delay;
    const float cells_d = delay * fs;
    const int32_t whole = lanes1::trunc(cells_d);
    c->ff_int = static_cast<uint64_t>(whole);
    c->ff_frac = cells_d - lanes1::to_float(whole);
    for (int i = 0; i < lanes_gains; ++i) gains[i]->current = g[i];
    f->memory.write_index = static_cast<uint64_t>(k);
    return bad == 0;
}

}  // namespace
