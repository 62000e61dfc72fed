// The lanes path over a whole block: whether it takes the block as the
// flanger holds it (lanes_admit, lanes_pair_admit for a pair of engines),
// and the block in chunks (lanes_run).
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

// Whether the pair's right engine r runs beside l in one pipeline, both
// taken by lanes_admit: besides its own delay, sweep and ring, everything
// the path reads of an engine is the same, bit for bit (a pair of engines
// under the same parameters, reset together, makes the same gain steps).
template <lane_form L>
bool lanes_pair_admit(const dh_flanger* l, const dh_flanger* r) {
    if (!lanes_admit<L>(l) || !lanes_admit<L>(r)) return false;
    const dh_comb &a = l->comb, &b = r->comb;
    const auto same = [](float u, float v) { return lanes1::bits(u) == lanes1::bits(v); };
    const dh_comb_gain* ga[lanes_gains] = {&a.blend, &a.ff, &a.fb};
    const dh_comb_gain* gb[lanes_gains] = {&b.blend, &b.ff, &b.fb};
    for (int g = 0; g < lanes_gains; ++g) {
        if (!same(ga[g]->current, gb[g]->current) || !same(ga[g]->target, gb[g]->target) ||
            !same(ga[g]->smoother.pole, gb[g]->smoother.pole)) {
            return false;
        }
    }
    return a.length == b.length && a.fb_int == b.fb_int && same(a.fb_frac, b.fb_frac) &&
           same(a.sample_rate, b.sample_rate) && same(a.delay_smoother.pole, b.delay_smoother.pole) &&
           same(a.delay_smoother.snap_thresh_sq, b.delay_smoother.snap_thresh_sq) &&
           same(l->centre_delay, r->centre_delay) && same(l->amount, r->amount);
}

// A block of n samples of C engines on the path, which lanes_admit took
// (lanes_pair_admit for a pair), each from in[h] to out[h]; step is the
// LFO's step per sample (dh_lfo_step), in [0, 1), and each phase lies in
// [0, 1). Returns whether every output sample was finite.
template <lane_form L, int C>
bool lanes_run(dh_flanger* const* f, float step, const float* const* in, float* const* out, uint64_t n) {
    assert(C == 1 ? lanes_admit<L>(f[0]) : lanes_pair_admit<L>(f[0], f[1]));
    dh_comb* c = &f[0]->comb;
    lanes_state st;
    st.pole = c->delay_smoother.pole;
    st.snap_sq = c->delay_smoother.snap_thresh_sq;
    st.fs = c->sample_rate;
    const dh_comb_gain* gains[lanes_gains] = {&c->blend, &c->ff, &c->fb};
    bool moves = false;
    for (int g = 0; g < lanes_gains; ++g) {
        st.gain[g] = gains[g]->current;
        st.gain_target[g] = gains[g]->target;
        st.gain_pole[g] = gains[g]->smoother.pole;
        // A gain whose step returns its value bit for bit stays there: the
        // step is a pure function of the value and the target, which only
        // changes between blocks.
        const float next = ((st.gain[g] - st.gain_target[g]) * st.gain_pole[g]) + st.gain_target[g];
        st.gain_moves[g] = lanes1::bits(next) != lanes1::bits(st.gain[g]);
        moves = moves || st.gain_moves[g];
    }
    const bool only_feedback = !st.gain_moves[0] && !st.gain_moves[1];
    st.len = static_cast<int32_t>(c->length);
    st.fb_int = static_cast<int32_t>(c->fb_int);
    st.fb_frac = c->fb_frac;
    lanes_channel ch[C];
    // Apart from ch, whose address the chunks take: the phase's steps stay
    // in registers.
    float phase[C];
    for (int h = 0; h < C; ++h) {
        assert(step >= 0.0f && step < 1.0f && f[h]->lfo.phase >= 0.0f && f[h]->lfo.phase < 1.0f);
        ch[h].delay = f[h]->comb.ff_delay_current;
        ch[h].target = f[h]->comb.ff_delay;
        phase[h] = f[h]->lfo.phase;
        ch[h].cells = f[h]->memory.cells;
        ch[h].k = static_cast<int32_t>(f[h]->memory.write_index);
    }

    bool finite = true;
    float buf[C][lanes_chunk];
    float gain_rows[lanes_gains][lanes_chunk];
    lanes_line lin[C];
    for (uint64_t base = 0; base < n; base += lanes_chunk) {
        const auto m = static_cast<int32_t>(n - base < lanes_chunk ? n - base : lanes_chunk);
        const float* x[C];
        float* y[C];
        for (int h = 0; h < C; ++h) {
            sweep_phases<L>(phase[h], step, buf[h], m);
            x[h] = in[h] + base;
            y[h] = out[h] + base;
        }
        const float centre = f[0]->centre_delay, amount = f[0]->amount;
        bool ok;
        if (!moves) {
            ok = lanes_chunk_run<L, C, gains_moving::none>(st, ch, lin, buf, gain_rows, centre, amount, x, y, m);
        } else if (only_feedback) {
            ok = lanes_chunk_run<L, C, gains_moving::feedback>(st, ch, lin, buf, gain_rows, centre, amount, x, y, m);
        } else {
            ok = lanes_chunk_run<L, C, gains_moving::any>(st, ch, lin, buf, gain_rows, centre, amount, x, y, m);
        }
        finite = finite && ok;
    }

    for (int h = 0; h < C; ++h) {
        dh_flanger* e = f[h];
        e->lfo.phase = phase[h];
        e->comb.ff_delay = ch[h].target;
        e->comb.ff_delay_current = ch[h].delay;
        // The split as comb_group makes it for a bounded delay.
        const float cells_d = ch[h].delay * st.fs;
        const int32_t whole = lanes1::trunc(cells_d);
        e->comb.ff_int = static_cast<uint64_t>(whole);
        e->comb.ff_frac = cells_d - lanes1::to_float(whole);
        e->comb.blend.current = st.gain[0];
        e->comb.ff.current = st.gain[1];
        e->comb.fb.current = st.gain[2];
        e->memory.write_index = static_cast<uint64_t>(ch[h].k);
    }
    return finite;
}

}  // namespace
