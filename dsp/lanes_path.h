// The lanes path: a chunk of the flanger L::n samples at a time, over a
// straight copy of the ring, for any lane form (dsp/lanes.h). Internal to
// each unit that instantiates it (dsp/engine_lanes.cpp for one and four
// lanes, dsp/engine_lanes8.cpp for eight), so that nothing it makes is
// shared between units built for different instruction sets. The map at the
// top of dsp/engine.cpp says which steps of the reference each function
// restates and why the bits are the same.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/dh_flanger.h"
#include "dsp/lanes1.h"
#include "dsp/lanes_sweep.h"

namespace {

// Samples per chunk, and the longest ring the path copies straight (2 ms at
// about 1 MHz).
constexpr int32_t lanes_chunk = 256;
constexpr int32_t lanes_max_len = 2048;

// The gains by index: blend, feedforward, feedback.
constexpr int lanes_gains = 3;

// The block's working state, kept in locals while it runs.
struct lanes_state {
    float delay;          // the smoothed feedforward delay (comb.ff_delay_current)
    float pole, snap_sq;  // the delay smoother's coefficients
    float fs;
    float gain[lanes_gains], gain_target[lanes_gains], gain_pole[lanes_gains];
    bool gain_moves[lanes_gains];
    float* cells;  // the ring, its length and its newest cell
    int32_t len, k;
    int32_t fb_int;
    float fb_frac;
};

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

// The moving gains' steps for the samples [from, to) into gains[g]
// (dh_smoother_tick, one chain per gain); a landed gain stays in st.
inline void gains_run(lanes_state& st, float (*gains)[lanes_chunk], int32_t from, int32_t to) {
    for (int g = 0; g < lanes_gains; ++g) {
        if (!st.gain_moves[g]) continue;
        float* out = gains[g];
        float v = st.gain[g];
        const float t = st.gain_target[g], p = st.gain_pole[g];
        for (int32_t s = from; s < to; ++s) {
            v = ((v - t) * p) + t;
            out[s] = v;
        }
        st.gain[g] = v;
    }
}

// What comb_group reads: lin[i] for i < len is the ring from its oldest cell
// on, lin[len + j] the chunk's sample j; the rest in every lane. A gain
// that stays put is here, one that moves in its row of the chunk's gains.
template <lane_form L>
struct comb_lanes {
    using F = typename L::f;
    using I = typename L::i;
    float* lin;
    int32_t len, fb_int;
    I len_lanes, iota;
    F fb_frac, fs;
    F gain[lanes_gains];
    bool moves[lanes_gains];

    comb_lanes(float* cells, const lanes_state& st)
        : lin(cells),
          len(st.len),
          fb_int(st.fb_int),
          len_lanes(L::splat_int(st.len)),
          iota(L::iota()),
          fb_frac(L::splat(st.fb_frac)),
          fs(L::splat(st.fs)),
          gain{L::splat(st.gain[0]), L::splat(st.gain[1]), L::splat(st.gain[2])},
          moves{st.gain_moves[0], st.gain_moves[1], st.gain_moves[2]} {}
};

// Samples j .. j + L::n - 1 of the chunk through the comb, from their
// smoothed delays: dh_comb_tick's steps and their order, lane by lane, with
// the split of dh_comb_do_update_coeffs for a bounded delay (truncation).
// Only the ring's indices become plain offsets into lin.
template <lane_form L, bool gains_move>
[[gnu::always_inline]] inline typename L::f comb_group(const comb_lanes<L>& c, const float* delays,
                                                       const float (*gains)[lanes_chunk], const float* x, float* y,
                                                       int32_t j) {
    assert(j >= 0 && j + L::n <= lanes_chunk);
    using F = typename L::f;
    using I = typename L::i;
    F blend = c.gain[0], ff = c.gain[1], fb = c.gain[2];
    if constexpr (gains_move) {
        if (c.moves[0]) blend = L::load(gains[0] + j);
        if (c.moves[1]) ff = L::load(gains[1] + j);
        if (c.moves[2]) fb = L::load(gains[2] + j);
    }
    const F cells_d = L::load(delays + j) * c.fs;
    const I whole = L::trunc(cells_d);
    const F frac = cells_d - L::to_float(whole);
    // The feedback tap reads fb_int + 1 and fb_int + 2 cells before each new
    // one: with fb_int >= L::n - 1 none of them is this group's own.
    const float* tap = c.lin + c.len + j - 1 - c.fb_int;
    const F a = L::load(tap);
    const F r = a + L::mul_as_x86(L::load(tap - 1) - a, c.fb_frac);
    const F v = L::mul_as_x86(r, fb) + L::load(x + j);
    L::store(c.lin + c.len + j, v);
    // The feedforward tap reads whole and whole + 1 cells back; the group's
    // new cells are stored, so whole = 0 reads v itself. whole + 1 = len is
    // the one read the ring wraps onto the cell just written (n - 1 below 0).
    const I pos = c.iota + L::splat_int(c.len + j);
    const I ie = pos - whole;
    const I wraps = L::eq(whole + L::splat_int(1), c.len_lanes);
    const I ib = (pos & wraps) | ((ie - L::splat_int(1)) & ~wraps);
    F e, b;
    L::gather2(c.lin, c.len + j, ie, ib, e, b);
    const F q = e + L::mul_as_x86(b - e, frac);
    const F out = L::mul_as_x86(q, ff) + L::mul_as_x86(v, blend);
    L::store(y + j, out);
    return out;
}

// All exponent bits set: an infinity or a NaN.
template <lane_form L>
typename L::i non_finite(typename L::f v) {
    const typename L::i e = L::splat_int(0x7F800000);
    return L::eq(L::bits(v) & e, e);
}

// n cells from `from` to `to` (the two never overlap), L::n at a time.
template <lane_form L>
void copy_cells(float* to, const float* from, int32_t n) {
    assert(n >= 0);
    int32_t i = 0;
    for (; i + L::n <= n; i += L::n) L::store(to + i, L::load(from + i));
    // The rest as one more vector ending at n, over cells already copied,
    // rather than a branch per cell.
    if (i < n && n >= L::n) {
        L::store(to + n - L::n, L::load(from + n - L::n));
        return;
    }
    for (; i < n; ++i) to[i] = from[i];
}

// One chunk of m samples, its phases in buf. Three steps run on it in a
// pipeline, each a group of samples ahead of the next: the sines, targets
// and moving gains; the delay smoothing (the one chain of dependent steps
// from sample to sample besides the moving gains); the comb. The processor
// then works on one group's sines and comb while another's chains run,
// instead of one waiting for the other. Returns whether every output it
// made was finite.
template <lane_form L, bool gains_move>
[[gnu::noinline]] bool lanes_chunk_run(lanes_state& st, float* lin, float* buf, float (*gains)[lanes_chunk],
                                       float centre, float amount, float& target, const float* x, float* y, int32_t m) {
    assert(m > 0 && m <= lanes_chunk);
    assert(st.len <= lanes_max_len && st.k >= 0 && st.k < st.len && st.fb_int >= L::n - 1 && st.fb_int <= st.len - 2);
    const int32_t len = st.len, k = st.k;
    const comb_lanes<L> c(lin, st);
    const float pole = st.pole, snap_sq = st.snap_sq;
    const typename L::f centre_v = L::splat(centre), amount_v = L::splat(amount);
    const typename L::f pole_v = L::splat(pole), snap_v = L::splat(snap_sq);
    float delay = st.delay;
    int32_t swept = 0, smoothed = 0;
    const auto sweep_to = [&](int32_t end) {
        end = end < m ? end : m;
        // The moving gains' chain first: the rest can run beside it.
        if constexpr (gains_move) gains_run(st, gains, swept, end);
        targets_of_phases<L>(buf, swept, end, centre, amount);
        swept = end;
    };
    const auto smooth_to = [&](int32_t end) {
        end = end < m ? end : m;
        if (end == m && smoothed < m) target = buf[m - 1];  // the block's last target, kept by the engine
        for (; smoothed + L::n <= end; smoothed += L::n) {
            smooth_group<L>(buf, smoothed, delay, pole, snap_sq, pole_v, snap_v);
        }
        for (; smoothed < end; ++smoothed) {
            delay_smooth(delay, buf[smoothed], pole, snap_sq);
            buf[smoothed] = delay;
        }
    };
    constexpr int32_t g = L::n;
    sweep_to(2 * g);
    smooth_to(g);
    // The ring's copy after the first chain steps are under way: its work
    // then runs beside them.
    copy_cells<L>(lin, st.cells + k + 1, len - 1 - k);
    copy_cells<L>(lin + (len - 1 - k), st.cells, k + 1);
    int32_t j = 0;
    typename L::i bad = L::splat_int(0);
    lanes1::i bad1 = 0;
    // The steady state, each group's steps by themselves: the sines and
    // gains two groups ahead, the smoothing one ahead, the comb. It stops
    // two groups short of the chunk's end; the rest runs step after step.
    if (m >= 3 * g) {
        for (; j + 3 * g <= m; j += g) {
            if constexpr (gains_move) gains_run(st, gains, j + 2 * g, j + 3 * g);
            target_group<L>(buf, j + 2 * g, centre_v, amount_v);
            smooth_group<L>(buf, j + g, delay, pole, snap_sq, pole_v, snap_v);
            bad = bad | non_finite<L>(comb_group<L, gains_move>(c, buf, gains, x, y, j));
        }
        swept = j + 2 * g;
        smoothed = j + g;
    }
    sweep_to(m);
    smooth_to(m);
    for (; j + g <= m; j += g) bad = bad | non_finite<L>(comb_group<L, gains_move>(c, buf, gains, x, y, j));
    if (j < m) {
        const comb_lanes<lanes1> c1(lin, st);
        for (; j < m; ++j) bad1 = bad1 | non_finite<lanes1>(comb_group<lanes1, gains_move>(c1, buf, gains, x, y, j));
    }
    st.delay = delay;

    // The newest min(m, len) cells back into the ring, at (k + 1 + j) mod len.
    const int32_t first = m > len ? m - len : 0;
    int32_t p = k + 1 + first;
    while (p >= len) p -= len;
    const int32_t count = m - first;
    const int32_t head = len - p < count ? len - p : count;
    copy_cells<L>(st.cells + p, lin + len + first, head);
    copy_cells<L>(st.cells, lin + len + first + head, count - head);
    int32_t kn = k + m;
    while (kn >= len) kn -= len;
    st.k = kn;
    return L::none(bad) && lanes1::none(bad1);
}

}  // namespace
