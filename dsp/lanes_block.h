// The lanes path over a whole block: whether it takes the block as the
// flanger holds it (lanes_admit), and the block in chunks (lanes_run).
// Internal to each unit that includes it, like dsp/lanes_path.h.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/dh_flanger.h"
#include "dsp/lanes1.h"
#include "dsp/lanes_path.h"
#include "dsp/lanes_sweep.h"

namespace {

// Whether the path takes the block as f holds it: a short ring with the
// feedback tap at least a group back; a pole for which the smoothing step
// stays between delay and target (its rounding errors are far below the
// pole's pull for a pole in [0, 1 - 2^-20]); and the whole sweep inside the
// ring. The sweep's sine lies in [-1, 1] (dh_approx_sin_cycle), so every
// target c + s * a lies in [c - |a|, c + |a|] as rounded (rounding is
// monotonic), and the smoothing keeps the delay between its start and the
// targets, so every delay lies there too. All give a cell count in
// [0, trunc_limit): the clamp at 0 and the cut of dh_comb_do_update_coeffs
// never apply, and no delay or target is -0 (a sum of non-negative terms
// that rounds to zero is +0), so the split is plain truncation. False for a
// NaN anywhere.
template <lane_form L>
bool lanes_admit(const dh_flanger* f) {
    const dh_comb& c = f->comb;
    const auto len = static_cast<int64_t>(c.length);
    const auto fb_int = static_cast<int64_t>(c.fb_int);
    const float pole = c.delay_smoother.pole;
    if (len > lanes_max_len || fb_int < L::n - 1 || fb_int > len - 2) return false;
    if (!(pole >= 0.0f && pole <= 1.0f - 0x1p-20f)) return false;
    const float trunc_limit = static_cast<float>(len);
    const float a = lanes1::from_bits(lanes1::bits(f->amount) & INT32_MAX);
    const float lo = f->centre_delay - a;
    const float hi = f->centre_delay + a;
    const float dc = c.ff_delay_current * c.sample_rate;
    return lo >= 0.0f && hi * c.sample_rate < trunc_limit && dc >= 0.0f && dc < trunc_limit &&
           lanes1::bits(c.ff_delay_current) != INT32_MIN;
}

// A block of n samples on the path, which lanes_admit took; step is the
// LFO's step per sample (dh_lfo_step), in [0, 1), and the phase lies in
// [0, 1). Returns whether every output sample was finite.
template <lane_form L>
bool lanes_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    assert(lanes_admit<L>(f));
    assert(step >= 0.0f && step < 1.0f && f->lfo.phase >= 0.0f && f->lfo.phase < 1.0f);
    dh_comb* c = &f->comb;
    lanes_state st;
    st.delay = c->ff_delay_current;
    st.pole = c->delay_smoother.pole;
    st.snap_sq = c->delay_smoother.snap_thresh_sq;
    st.fs = c->sample_rate;
    const dh_comb_gain* gains[lanes_gains] = {&c->blend, &c->ff, &c->fb};
    bool gains_move = false;
    for (int g = 0; g < lanes_gains; ++g) {
        st.gain[g] = gains[g]->current;
        st.gain_target[g] = gains[g]->target;
        st.gain_pole[g] = gains[g]->smoother.pole;
        // A gain whose step returns its value bit for bit stays there: the
        // step is a pure function of the value and the target, which only
        // changes between blocks.
        const float next = ((st.gain[g] - st.gain_target[g]) * st.gain_pole[g]) + st.gain_target[g];
        st.gain_moves[g] = lanes1::bits(next) != lanes1::bits(st.gain[g]);
        gains_move = gains_move || st.gain_moves[g];
    }
    st.cells = f->memory.cells;
    st.len = static_cast<int32_t>(c->length);
    st.k = static_cast<int32_t>(f->memory.write_index);
    st.fb_int = static_cast<int32_t>(c->fb_int);
    st.fb_frac = c->fb_frac;

    float phase = f->lfo.phase;
    float target = c->ff_delay;
    bool finite = true;
    float buf[lanes_chunk];
    float gain_rows[lanes_gains][lanes_chunk];
    float lin[lanes_max_len + lanes_chunk];
    for (uint64_t base = 0; base < n; base += lanes_chunk) {
        const auto m = static_cast<int32_t>(n - base < lanes_chunk ? n - base : lanes_chunk);
        sweep_phases<L>(phase, step, buf, m);
        const bool ok = gains_move ? lanes_chunk_run<L, true>(st, lin, buf, gain_rows, f->centre_delay, f->amount,
                                                              target, in + base, out + base, m)
                                   : lanes_chunk_run<L, false>(st, lin, buf, gain_rows, f->centre_delay, f->amount,
                                                               target, in + base, out + base, m);
        finite = finite && ok;
    }

    f->lfo.phase = phase;
    c->ff_delay = target;
    c->ff_delay_current = st.delay;
    // The split as comb_group makes it for a bounded delay.
    const float cells_d = st.delay * st.fs;
    const int32_t whole = lanes1::trunc(cells_d);
    c->ff_int = static_cast<uint64_t>(whole);
    c->ff_frac = cells_d - lanes1::to_float(whole);
    c->blend.current = st.gain[0];
    c->ff.current = st.gain[1];
    c->fb.current = st.gain[2];
    f->memory.write_index = static_cast<uint64_t>(st.k);
    return finite;
}

}  // namespace
