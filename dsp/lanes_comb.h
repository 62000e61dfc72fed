// The lanes path's working state and its comb: a group of L::n samples
// through dh_comb_tick's steps over a straight copy of the ring, for any
// lane form (dsp/lanes.h). Internal to each unit that includes it, like
// dsp/lanes_path.h, which runs the groups; the map at the top of
// dsp/engine.cpp says which steps these restate.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/lanes1.h"

namespace {

// Samples per chunk, and the longest ring the path copies straight (2 ms at
// about 1 MHz).
constexpr int32_t lanes_chunk = 256;
constexpr int32_t lanes_max_len = 2048;

// The gains by index: blend, feedforward, feedback.
constexpr int lanes_gains = 3;

// Which gains a chunk steps: none (all landed), the feedback gain alone (a
// Feedback change), or any (each by its own flag: a Mix change moves the
// other two). Knowing it when compiled keeps the landed ones constants and
// the moving one's value in a register from group to group.
enum class gains_moving : uint8_t { none, feedback, any };

// The block's working state that every channel of the block shares, kept
// in locals while it runs: a pair of engines at one setting have the same
// gains, delay smoother and feedback tap (lanes_pair_admit checks).
struct lanes_state {
    float pole, snap_sq;  // the delay smoother's coefficients
    float fs;
    float gain[lanes_gains], gain_target[lanes_gains], gain_pole[lanes_gains];
    bool gain_moves[lanes_gains];
    int32_t len;  // the ring's length
    int32_t fb_int;
    float fb_frac;
};

// One channel's own: its delay and sweep target, its ring and newest cell.
struct lanes_channel {
    float delay;   // the smoothed feedforward delay (comb.ff_delay_current)
    float target;  // the last sweep target (comb.ff_delay)
    float* cells;
    int32_t k;
};

// The working copy of one channel's ring for a chunk: lin[i] for i < len is
// the ring from its oldest cell on, lin[len + j] the chunk's sample j.
using lanes_line = float[lanes_max_len + lanes_chunk];

// What comb_group reads besides a channel's line: a gain that stays put is
// here, one that moves in its row of the chunk's gains.
template <lane_form L>
struct comb_lanes {
    using F = typename L::f;
    using I = typename L::i;
    int32_t len, fb_int;
    I len_lanes, iota;
    F fb_frac, fs;
    F gain[lanes_gains];
    bool moves[lanes_gains];

    explicit comb_lanes(const lanes_state& st)
        : len(st.len),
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
// Only the ring's indices become plain offsets into the line.
template <lane_form L, gains_moving G>
[[gnu::always_inline]] inline typename L::f comb_group(const comb_lanes<L>& c, float* lin, const float* delays,
                                                       const float (*gains)[lanes_chunk], const float* x, float* y,
                                                       int32_t j) {
    assert(j >= 0 && j + L::n <= lanes_chunk);
    using F = typename L::f;
    using I = typename L::i;
    F blend = c.gain[0], ff = c.gain[1], fb = c.gain[2];
    if constexpr (G == gains_moving::feedback) fb = L::load(gains[2] + j);
    if constexpr (G == gains_moving::any) {
        if (c.moves[0]) blend = L::load(gains[0] + j);
        if (c.moves[1]) ff = L::load(gains[1] + j);
        if (c.moves[2]) fb = L::load(gains[2] + j);
    }
    const F cells_d = L::load(delays + j) * c.fs;
    const I whole = L::trunc(cells_d);
    const F frac = cells_d - L::to_float(whole);
    // The feedback tap reads fb_int + 1 and fb_int + 2 cells before each new
    // one: with fb_int >= L::n - 1 none of them is this group's own.
    const float* tap = lin + c.len + j - 1 - c.fb_int;
    const F a = L::load(tap);
    const F r = a + L::mul_as_x86(L::load(tap - 1) - a, c.fb_frac);
    const F v = L::mul_as_x86(r, fb) + L::load(x + j);
    L::store(lin + c.len + j, v);
    // The feedforward tap reads whole and whole + 1 cells back; the group's
    // new cells are stored, so whole = 0 reads v itself. whole + 1 = len is
    // the one read the ring wraps onto the cell just written (n - 1 below 0).
    const I pos = c.iota + L::splat_int(c.len + j);
    const I ie = pos - whole;
    const I wraps = L::eq(whole + L::splat_int(1), c.len_lanes);
    const I ib = (pos & wraps) | ((ie - L::splat_int(1)) & ~wraps);
    F e, b;
    L::gather2(lin, c.len + j, ie, ib, e, b);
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

// The ring's len cells, oldest first, into the line.
template <lane_form L>
[[gnu::always_inline]] inline void line_in(float* lin, const lanes_channel& ch, int32_t len) {
    copy_cells<L>(lin, ch.cells + ch.k + 1, len - 1 - ch.k);
    copy_cells<L>(lin + (len - 1 - ch.k), ch.cells, ch.k + 1);
}

// The chunk's newest min(m, len) cells back into the ring, at
// (k + 1 + j) mod len, and the newest cell moved on by m.
template <lane_form L>
[[gnu::always_inline]] inline void line_out(const float* lin, lanes_channel& ch, int32_t len, int32_t m) {
    const int32_t first = m > len ? m - len : 0;
    int32_t p = ch.k + 1 + first;
    while (p >= len) p -= len;
    const int32_t count = m - first;
    const int32_t head = len - p < count ? len - p : count;
    copy_cells<L>(ch.cells + p, lin + len + first, head);
    copy_cells<L>(ch.cells, lin + len + first + head, count - head);
    int32_t kn = ch.k + m;
    while (kn >= len) kn -= len;
    ch.k = kn;
}

}  // namespace
