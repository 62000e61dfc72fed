// The lanes path: a chunk of the flanger L::n samples at a time, over a
// straight copy of the ring, for any lane form (dsp/lanes.h), for one
// engine or for a pair at one setting (the stereo flanger's channels) in
// one pipeline. Internal to each unit that instantiates it
// (dsp/engine_lanes.cpp for one and four lanes, dsp/engine_lanes8.cpp for
// eight), so that nothing it makes is shared between units built for
// different instruction sets. The map at the top of dsp/engine.cpp says
// which steps of the reference each function restates and why the bits are
// the same.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/dh_flanger.h"
#include "dsp/lanes1.h"
#include "dsp/lanes_comb.h"
#include "dsp/lanes_sweep.h"

namespace {

// One step of the delay toward its target: dh_smoother_tick_snap.
inline void delay_smooth(float& delay, float target, float pole, float snap_sq) {
    const float s = ((delay - target) * pole) + target;
    const float d = s - target;
    delay = __builtin_expect(d * d <= snap_sq, 1) ? target : s;
}

// The delay's steps over the group of samples from j, from the targets in
// buf to the delays. In a slow sweep most steps snap onto their target, and
// a step after one that snapped starts from the previous target: the
// group's steps are then the same steps from its targets shifted by one,
// all at once. When every one of them snaps, the delays are the targets
// already in buf; otherwise the group runs step by step.
template <lane_form L>
void smooth_group(float* buf, int32_t j, float& delay, float pole, float snap_sq, typename L::f pole_v,
                  typename L::f snap_v) {
    if constexpr (L::n > 1) {
        using F = typename L::f;
        const F t = L::load(buf + j);
        const F s = ((L::shift_in(t, delay) - t) * pole_v) + t;
        const F d = s - t;
        if (L::all(L::le(d * d, snap_v))) {
            delay = buf[j + L::n - 1];
            return;
        }
    }
    for (int32_t i = j; i < j + L::n; ++i) {
        delay_smooth(delay, buf[i], pole, snap_sq);
        buf[i] = delay;
    }
}

// One moving gain's steps for the samples [from, to) into its row
// (dh_smoother_tick).
[[gnu::always_inline]] inline void gain_run(float& v, float t, float p, float* row, int32_t from, int32_t to) {
    float g = v;
    for (int32_t s = from; s < to; ++s) {
        g = ((g - t) * p) + t;
        row[s] = g;
    }
    v = g;
}

// The moving gains' steps for the samples [from, to) into their rows, one
// chain per gain; a landed gain stays put. v: the gains' values, a local of
// the chunk (in st, every store to a row might change them, and each
// group's first step would wait for the last one's store).
template <gains_moving G>
[[gnu::always_inline]] inline void gains_run(float* v, const lanes_state& st, float (*gains)[lanes_chunk], int32_t from,
                                             int32_t to) {
    for (int g = 0; g < lanes_gains; ++g) {
        const bool moves = G == gains_moving::feedback ? g == 2 : G == gains_moving::any && st.gain_moves[g];
        if (moves) gain_run(v[g], st.gain_target[g], st.gain_pole[g], gains[g], from, to);
    }
}

// One chunk of m samples of C channels (one engine, or a pair), each
// channel's phases in its buf. Three steps run on it in a pipeline, each a
// group of samples ahead of the next: the sines, targets and moving gains;
// the delay smoothing (the one chain of dependent steps from sample to
// sample besides the moving gains); the comb. The processor then works on
// one group's sines and comb while another's chains run, instead of one
// waiting for the other; a pair's two delay chains run beside each other,
// and the gains, the same numbers for both, are stepped once. Returns
// whether every output it made was finite.
template <lane_form L, int C, gains_moving G>
[[gnu::noinline]] bool lanes_chunk_run(lanes_state& st, lanes_channel* ch, lanes_line* lin, float (*buf)[lanes_chunk],
                                       float (*gains)[lanes_chunk], float centre, float amount, const float* const* x,
                                       float* const* y, int32_t m) {
    assert(m > 0 && m <= lanes_chunk);
    assert(st.len <= lanes_max_len && st.fb_int >= L::n - 1 && st.fb_int <= st.len - 2);
    const int32_t len = st.len;
    const comb_lanes<L> c(st);
    const float pole = st.pole, snap_sq = st.snap_sq;
    const typename L::f centre_v = L::splat(centre), amount_v = L::splat(amount);
    const typename L::f pole_v = L::splat(pole), snap_v = L::splat(snap_sq);
    float delay[C];
    for (int h = 0; h < C; ++h) {
        assert(ch[h].k >= 0 && ch[h].k < len);
        delay[h] = ch[h].delay;
    }
    float gain[lanes_gains] = {st.gain[0], st.gain[1], st.gain[2]};
    int32_t swept = 0, smoothed = 0;
    const auto sweep_to = [&](int32_t end) {
        end = end < m ? end : m;
        // The moving gains' chain first: the rest can run beside it.
        gains_run<G>(gain, st, gains, swept, end);
        for (int h = 0; h < C; ++h) targets_of_phases<L>(buf[h], swept, end, centre, amount);
        swept = end;
    };
    const auto smooth_to = [&](int32_t end) {
        end = end < m ? end : m;
        // The block's last target, kept by the engine.
        if (end == m && smoothed < m) {
            for (int h = 0; h < C; ++h) ch[h].target = buf[h][m - 1];
        }
        for (int h = 0; h < C; ++h) {
            int32_t i = smoothed;
            for (; i + L::n <= end; i += L::n) smooth_group<L>(buf[h], i, delay[h], pole, snap_sq, pole_v, snap_v);
            for (; i < end; ++i) {
                delay_smooth(delay[h], buf[h][i], pole, snap_sq);
                buf[h][i] = delay[h];
            }
        }
        smoothed = end > smoothed ? end : smoothed;
    };
    constexpr int32_t g = L::n;
    sweep_to(2 * g);
    smooth_to(g);
    // The rings' copies after the first chain steps are under way: their
    // work then runs beside them.
    for (int h = 0; h < C; ++h) line_in<L>(lin[h], ch[h], len);
    int32_t j = 0;
    typename L::i bad = L::splat_int(0);
    lanes1::i bad1 = 0;
    // The steady state, each group's steps by themselves: the sines and
    // gains two groups ahead, the smoothing one ahead, the comb. It stops
    // two groups short of the chunk's end; the rest runs step after step.
    if (m >= 3 * g) {
        for (; j + 3 * g <= m; j += g) {
            gains_run<G>(gain, st, gains, j + 2 * g, j + 3 * g);
            for (int h = 0; h < C; ++h) target_group<L>(buf[h], j + 2 * g, centre_v, amount_v);
            for (int h = 0; h < C; ++h) smooth_group<L>(buf[h], j + g, delay[h], pole, snap_sq, pole_v, snap_v);
            for (int h = 0; h < C; ++h) {
                bad = bad | non_finite<L>(comb_group<L, G>(c, lin[h], buf[h], gains, x[h], y[h], j));
            }
        }
        swept = j + 2 * g;
        smoothed = j + g;
    }
    sweep_to(m);
    smooth_to(m);
    for (; j + g <= m; j += g) {
        for (int h = 0; h < C; ++h) {
            bad = bad | non_finite<L>(comb_group<L, G>(c, lin[h], buf[h], gains, x[h], y[h], j));
        }
    }
    if (j < m) {
        const comb_lanes<lanes1> c1(st);
        for (; j < m; ++j) {
            for (int h = 0; h < C; ++h) {
                bad1 = bad1 | non_finite<lanes1>(comb_group<lanes1, G>(c1, lin[h], buf[h], gains, x[h], y[h], j));
            }
        }
    }
    for (int h = 0; h < C; ++h) {
        ch[h].delay = delay[h];
        line_out<L>(lin[h], ch[h], len, m);
    }
    for (int i = 0; i < lanes_gains; ++i) st.gain[i] = gain[i];
    return L::none(bad) && lanes1::none(bad1);
}

}  // namespace
