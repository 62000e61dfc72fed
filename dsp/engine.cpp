// The engine's operations. engine_process is the flanger's per-sample steps
// restructured for speed over the same bits: state lives in locals for the
// block, and a few steps take shortcuts that give the identical result on
// the domain where they are used (each named where it is used). Outside that
// domain the block runs the steps exactly as written (process_general).
// tests/dsp compares the two with the literal baseline bit for bit, with the
// four-lane steps (dsp/vec4.h) and without.
// GCC warns that passing eight-lane vectors by value changes the calling
// convention without AVX; the functions that take them are always inlined
// into the one AVX2 function, never called.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/engine.h"

#include <cstdint>

#include "dsp/fp_env.h"
#include "dsp/vec4.h"
#include "dsp/vec8.h"

// No memory until engine_mem_set: engine_process then writes silence.
void engine_init(engine* e) {
    dh_flanger_setup(&e->flanger);
    e->flanger.memory.cells = nullptr;
    e->flanger.memory.write_index = 0;
    engine_use_wide_lanes(e, true);
}

// The old block was sized for the old rate; it is let go so that nothing
// reads it with the new length before a new block arrives.
void engine_set_sample_rate(engine* e, float sample_rate) {
    dh_flanger_prepare(&e->flanger, sample_rate);
    e->flanger.memory.cells = nullptr;
}

uint64_t engine_mem_req(const engine* e) { return dh_comb_memory_size(&e->flanger.comb); }

void engine_mem_set(engine* e, void* block) { dh_comb_attach_memory(&e->flanger.memory, block); }

void engine_reset(engine* e) { dh_flanger_clear(&e->flanger); }

void engine_set_parameter(engine* e, uint64_t index, float value) {
    dh_flanger_set_parameter(&e->flanger, index, value);
}

namespace {

// Keeps the compiler from turning a rarely taken branch into a select: a
// select would put the compare on the loop-carried chain.
#define SWEEPCOMB_KEEP_BRANCH() __asm__ volatile("")

// The per-sample steps as written, after the block-rate updates.
void process_general(dh_flanger* f, const float* in, float* out, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        const float s = dh_lfo_tick(&f->lfo);
        f->comb.ff_delay = f->centre_delay + (s * f->amount);
        dh_comb_update_coeffs_ctrl(&f->comb);
        dh_comb_update_coeffs_sample(&f->comb);
        out[i] = dh_comb_tick(&f->comb, &f->memory, in[i]);
    }
}

// A gain whose smoothing step returns its current value bit for bit stays
// there for the whole block: the step is a pure function of the current
// value and the target, which only changes between blocks.
bool gain_landed(const dh_comb_gain* g) {
    const float next = dh_smoother_tick(&g->smoother, g->current, g->target);
    return dh_approx_bits(next) == dh_approx_bits(g->current);
}

// One lane, for a chunk's last samples and for builds without vector steps.
struct lanes1 {
    [[maybe_unused]] static constexpr int n = 1;  // no path reads it yet
    using f = float;
    using i = int32_t;
    static f splat(float v) { return v; }
    static i splat_int(int32_t v) { return v; }
    static i iota() { return 0; }
    static f ramp() { return 1.0f; }
    static f load(const float* p) { return *p; }
    static void store(float* p, f v) { *p = v; }
    static i trunc(f v) { return static_cast<int32_t>(v); }
    static f to_float(i v) { return static_cast<float>(v); }
    static i bits(f v) { return std::bit_cast<int32_t>(v); }
    static f from_bits(i v) { return std::bit_cast<float>(v); }
    static void gather2(const float* base, int32_t, i ie, i ib, f& e, f& b) {
        e = base[ie];
        b = base[ib];
    }
    static i non_finite(f v) { return (bits(v) & 0x7F800000) == 0x7F800000 ? -1 : 0; }
    static bool none(i m) { return m == 0; }
};

#if defined(SWEEPCOMB_VEC4)
using lanes_narrow = lanes4;
#else
using lanes_narrow = lanes1;
#endif

// sin_cycle for a phase already in [0, 1), lane by lane: its first step,
// x - floor(x), gives x itself there (or +0 for -0, which the next step maps
// alike). The polynomial p is never negative there (+0 at w = +0), so "p
// when y < 0, else -p" is p with the sign bit set to the inverse of y's.
template <class L>
[[gnu::always_inline]] inline typename L::f sin_unit_phase(typename L::f x) {
    using F = typename L::f;
    using I = typename L::i;
    const I sign = L::splat_int(INT32_MIN);
    const F one = L::splat(1.0f);
    const F half_pi = L::splat(dh_approx_half_pi);
    const F y = (x + x) - one;
    const F ay = L::from_bits(L::bits(y) & ~sign);
    const F z = L::from_bits(L::bits((ay + ay) - one) & ~sign);
    const F w = half_pi - (z * half_pi);
    const F c = L::splat(dh_approx_sin_c0) - (w * L::splat(dh_approx_sin_c1));
    const F p = (c * (w * w)) + w;
    return L::from_bits(L::bits(p) ^ (~L::bits(y) & sign));
}

constexpr uint64_t chunk = 256;

// The phases of the next m samples, p' = p + step wrapped into [0, 1), with
// the wrap by compare and subtract: p + step lies in [0, 2), where
// p - floor(p) is p itself or p - 1 exactly.
//
// Runs of L::n at a time where that gives the same bits: while p and
// p + step stay inside one binade [2^e, 2^(e+1)) below 1, every sum is
// rounded to the same grid u = 2^(e-23) and p itself lies on it, so each
// step adds the same delta = round(step / u) * u exactly, unless step / u
// ends in exactly one half, where the rounding follows p's last bit. Then
// p + k * delta is exact for every k that keeps the sum below 2^(e+1) - u
// (k * delta itself is then a multiple of u below 2^(e+1), so exact too;
// for the last lane k = L::n is a power of two, exact anyway).
template <class L>
[[gnu::always_inline]] inline void sweep_phases(float& phase_io, float step, float* t, uint64_t m) {
    using F = typename L::f;
    float phase = phase_io;
    uint64_t j = 0;
    while (j < m) {
        if constexpr (L::n > 1) {
            const uint32_t pb = dh_approx_bits(phase);
            const uint32_t e = pb >> 23;  // phase >= 0: no sign bit
            if (e >= 30 && e < 127 && m - j >= L::n) {
                const float top = dh_approx_float((e + 1) << 23);
                const float half_u = dh_approx_float((e - 24) << 23);
                const float u = half_u + half_u;
                const float s = phase + step;
                const float delta = s - phase;  // both on the grid u: exact
                // Exact rounding error of phase + step (two-sum), to spot the tie.
                const float err = (phase - (s - delta)) + (step - delta);
                if (dh_approx_abs(err) != half_u) {
                    const F d = L::splat(delta);
                    const F dn = d * L::splat(static_cast<float>(L::n));
                    F pv = L::splat(phase) + (d * L::ramp());
                    const float limit = top - u;
                    // The last lane is the largest: while it is within the limit, all are.
                    while (m - j >= L::n && pv[L::n - 1] <= limit) {
                        L::store(t + j, pv);
                        j += L::n;
                        pv = pv + dn;
                    }
                    if (j > 0) phase = t[j - 1];
                    if (j >= m) break;
                }
            }
        }
        float p = phase + step;
        if (p >= 1.0f) {
            SWEEPCOMB_KEEP_BRANCH();
            p = p - 1.0f;
        }
        phase = p;
        t[j++] = p;
    }
    phase_io = phase;
}

// The sweep targets of the next m samples: the phases, then the sines in
// parallel. Returns whether every target and the current delay give a cell
// count in (0, trunc_limit) (a NaN fails this too).
inline bool sweep_targets(float& phase, float step, float centre, float amount, float delay, float fs,
                          float trunc_limit, float* t, uint64_t m) {
    sweep_phases<lanes_narrow>(phase, step, t, m);
    const float dc = delay * fs;
    bool in_range = dc > 0.0f && dc < trunc_limit;
#if defined(SWEEPCOMB_VEC4)
    for (uint64_t j = m; j % 4 != 0; ++j) {
        __asm__ volatile("");  // no memset call for the padding
        t[j] = 0.0f;
    }
    const f32x4 c4 = vec4_splat(centre), a4 = vec4_splat(amount);
    const f32x4 fs4 = vec4_splat(fs), zero = vec4_splat(0.0f), limit = vec4_splat(trunc_limit);
    i32x4 ok = vec4_splat_bits(0xFFFFFFFFu);
    for (uint64_t j = 0; j < m; j += 4) {
        const f32x4 s = sin_unit_phase<lanes4>(vec4_load(t + j));
        const f32x4 tv = c4 + (s * a4);
        vec4_store(t + j, tv);
        const f32x4 cells = tv * fs4;
        ok = ok & ((cells > zero) & (cells < limit));
    }
    in_range = in_range && vec4_all(ok);
#else
    for (uint64_t j = 0; j < m; ++j) {
        t[j] = centre + (sin_unit_phase<lanes1>(t[j]) * amount);
        const float cells = t[j] * fs;
        in_range = in_range && cells > 0.0f && cells < trunc_limit;
    }
#endif
    return in_range;
}

// The block's working state, kept in locals while it runs.
struct fast_state {
    // Feedforward delay smoothing and its split.
    float delay;
    float frac;
    int64_t whole;
    float pole, snap_sq, fs, trunc_limit;
    // Gains.
    float blend, ff, fb;
    float blend_t, ff_t, fb_t;
    float blend_p, ff_p, fb_p;
    // Ring.
    float* cells;
    int64_t len;
    int64_t k;
    int64_t fb_int;
    float fb_frac;
    const dh_comb* comb;
};

// One step of the feedforward delay toward its sweep target, and its split
// into whole cells and a fraction when it moved. The split of a delay below
// the memory length (and below 2^23) is hardware truncation, which equals
// floor for such non-negative values; at or beyond it, the cut.
//
// `bounded`: the block's targets and the delay all lie where their cell
// counts are in (0, trunc_limit), finite and non-zero (sweep_targets checks
// this). The smoothing step then stays between the delay and the target, so
// the clamp at 0 and the cut never apply; and a step from a delay equal to
// its (non-zero, finite) target returns that target with the same bits and
// the same split, so the "has it moved" test can go too.
//
// The smoothing step itself is dh_smoother_tick_snap.
inline void delay_smooth(float& delay, float target, float pole, float snap_sq) {
    const float s = ((delay - target) * pole) + target;
    const float d = s - target;
    if (d * d <= snap_sq) {
        SWEEPCOMB_KEEP_BRANCH();
        delay = target;
    } else {
        delay = s;
    }
}

template <bool bounded>
inline void delay_step(fast_state& st, float target) {
    if (bounded || !(st.delay == target)) {
        delay_smooth(st.delay, target, st.pole, st.snap_sq);
        float cells_d = st.delay * st.fs;
        if (!bounded) cells_d = cells_d > 0.0f ? cells_d : 0.0f;
        if (bounded || cells_d < st.trunc_limit) {
            const int32_t whole = static_cast<int32_t>(cells_d);
            st.frac = cells_d - static_cast<float>(whole);
            st.whole = whole;
        } else {
            SWEEPCOMB_KEEP_BRANCH();
            uint64_t w;
            dh_comb_split(st.comb, cells_d, &w, &st.frac);
            st.whole = static_cast<int64_t>(w);
        }
    }
}

template <bool gains_move>
inline void gains_step(fast_state& st) {
    if (gains_move) {
        st.blend = ((st.blend - st.blend_t) * st.blend_p) + st.blend_t;
        st.ff = ((st.ff - st.ff_t) * st.ff_p) + st.ff_t;
        st.fb = ((st.fb - st.fb_t) * st.fb_p) + st.fb_t;
    }
}

// m samples through smoothing and comb. Ring indices are signed here: the
// memory is far shorter than 2^63 cells.
template <bool gains_move, bool bounded>
[[gnu::always_inline]] inline void comb_chunk(fast_state& st, const float* targets, const float* x, float* y,
                                              int64_t m) {
    float* const cells = st.cells;
    const int64_t len = st.len;
    int64_t j = 0;
    while (j < m) {
        // A run of samples in which neither the write index nor the feedback
        // taps pass the end of the ring, so they simply count up.
        const int64_t k = st.k;
        const int64_t nf = k >= st.fb_int ? k - st.fb_int : k - st.fb_int + len;
        const int64_t mf = nf == 0 ? len - 1 : nf - 1;
        int64_t run = m - j;
        run = len - 1 - k < run ? len - 1 - k : run;
        run = len - nf < run ? len - nf : run;
        run = len - mf < run ? len - mf : run;
        if (run == 0) {
            // The write index wraps at this sample.
            gains_step<gains_move>(st);
            delay_step<bounded>(st, targets[j]);
            const float a = cells[nf];
            const float r = a + fp_env_mul(cells[mf] - a, st.fb_frac);
            const float v = fp_env_mul(r, st.fb) + x[j];
            st.k = 0;
            cells[0] = v;
            const int64_t nr = st.whole > 0 ? len - st.whole : 0;
            const int64_t mr = nr == 0 ? len - 1 : nr - 1;
            const float e = cells[nr];
            const float q = e + fp_env_mul(cells[mr] - e, st.frac);
            y[j] = fp_env_mul(q, st.ff) + fp_env_mul(v, st.blend);
            ++j;
            continue;
        }
        const float* pa = cells + nf;
        const float* pb = cells + mf;
        float* pw = cells + k + 1;
        const float fb_frac = st.fb_frac;
        for (int64_t i = 0; i < run; ++i) {
            gains_step<gains_move>(st);
            delay_step<bounded>(st, targets[j + i]);
            const float a = pa[i];
            const float r = a + fp_env_mul(pb[i] - a, fb_frac);
            const float v = fp_env_mul(r, st.fb) + x[j + i];
            pw[i] = v;
            int64_t nr = k + 1 + i - st.whole;
            nr += nr < 0 ? len : 0;
            int64_t mr = nr - 1;
            mr += mr < 0 ? len : 0;
            const float e = cells[nr];
            const float q = e + fp_env_mul(cells[mr] - e, st.frac);
            y[j + i] = fp_env_mul(q, st.ff) + fp_env_mul(v, st.blend);
        }
        st.k = k + run;
        j += run;
    }
}

// The most ring cells comb_chunk_lanes copies (2 ms at about 500 kHz).
constexpr int64_t linear_max_len = 1024;

template <class L>
[[gnu::always_inline]] inline void copy_cells(float* to, const float* from, int64_t n) {
    int64_t i = 0;
    for (; i + L::n <= n; i += L::n) {
        __asm__ volatile("");  // no memcpy call
        L::store(to + i, L::load(from + i));
    }
    // The rest as one more vector ending at n, over cells already copied (the
    // two arrays never overlap), rather than a branch per cell.
    if (i < n && n >= L::n) {
        L::store(to + n - L::n, L::load(from + n - L::n));
        return;
    }
    for (; i < n; ++i) {
        __asm__ volatile("");
        to[i] = from[i];
    }
}

// What comb_lanes reads: lin[i] for i < len is the ring from its oldest cell
// on, lin[len + j] the chunk's sample j; the rest in every lane.
template <class L>
struct linear_comb {
    using F = typename L::f;
    using I = typename L::i;
    float* lin;
    int32_t len, fb_int;
    I len_lanes, iota;
    F fb_frac, fs, blend, ff, fb;

    [[gnu::always_inline]] linear_comb(float* cells, const fast_state& st)
        : lin(cells),
          len(static_cast<int32_t>(st.len)),
          fb_int(static_cast<int32_t>(st.fb_int)),
          len_lanes(L::splat_int(len)),
          iota(L::iota()),
          fb_frac(L::splat(st.fb_frac)),
          fs(L::splat(st.fs)),
          blend(L::splat(st.blend)),
          ff(L::splat(st.ff)),
          fb(L::splat(st.fb)) {}
};

// Samples j .. j + L::n - 1 of the chunk through the comb, from their
// smoothed delays. The steps and their order are dh_comb_tick's, lane by
// lane; only the ring's indices become plain offsets into lin.
template <class L, class C>
[[gnu::always_inline]] inline typename L::f comb_lanes(const C& c, const float* delays, const float* x, float* y,
                                                       int32_t j) {
    using F = typename L::f;
    using I = typename L::i;
    // The split as delay_step makes it for a bounded delay.
    const F cells_d = L::load(delays + j) * F(c.fs);
    const I whole = L::trunc(cells_d);
    const F frac = cells_d - L::to_float(whole);
    // The feedback tap reads fb_int + 1 and fb_int + 2 cells before each new
    // one: with fb_int >= L::n - 1 none of them is this group's own.
    const float* tap = c.lin + c.len + j - 1 - c.fb_int;
    const F a = L::load(tap);
    const F r = a + fp_env_mul_lanes(L::load(tap - 1) - a, F(c.fb_frac));
    const F v = fp_env_mul_lanes(r, F(c.fb)) + L::load(x + j);
    L::store(c.lin + c.len + j, v);
    // The feedforward tap reads whole and whole + 1 cells back; the group's
    // new cells are stored, so whole = 0 reads v itself. whole + 1 = len is
    // the one read the ring wraps onto the cell just written (n - 1 below 0).
    const I pos = I(c.iota) + (c.len + j);
    const I ie = pos - whole;
    const I ib = whole + 1 == I(c.len_lanes) ? pos : ie - 1;
    F e, b;
    L::gather2(c.lin, c.len + j, ie, ib, e, b);
    const F q = e + fp_env_mul_lanes(b - e, frac);
    const F out = fp_env_mul_lanes(q, F(c.ff)) + fp_env_mul_lanes(v, F(c.blend));
    L::store(y + j, out);
    return out;
}

// The sweep's targets, c + sin * a, of the group of samples from j: buf
// holds their phases and receives the targets.
template <class L>
[[gnu::always_inline]] inline void target_group(float* buf, int32_t j, typename L::f centre, typename L::f amount) {
    L::store(buf + j, centre + (sin_unit_phase<L>(L::load(buf + j)) * amount));
}

// The same for the samples [from, to) of the chunk.
template <class L>
[[gnu::always_inline]] inline void targets_of_phases(float* buf, int32_t from, int32_t to, float centre, float amount) {
    int32_t j = from;
    for (; j + L::n <= to; j += L::n) target_group<L>(buf, j, L::splat(centre), L::splat(amount));
    for (; j < to; ++j) buf[j] = centre + (sin_unit_phase<lanes1>(buf[j]) * amount);
}

// The delay's steps over the group of samples from j, from the targets in
// buf to the delays. In a slow sweep most steps snap onto their target, and
// a step after one that snapped starts from the previous target: the
// group's steps are then the same steps from its targets shifted by one,
// all at once. When every one of them snaps, the delays are the targets
// already in buf; otherwise the group runs step by step.
template <class L>
[[gnu::always_inline]] inline void smooth_group(float* buf, int32_t j, float& delay, float pole, float snap_sq,
                                                typename L::f pole_v, typename L::f snap_v) {
    if constexpr (L::n > 1) {
        using F = typename L::f;
        const F t = L::load(buf + j);
        const F s = ((L::shift_in(t, delay) - t) * pole_v) + t;
        const F d = s - t;
        if (L::all(d * d <= snap_v)) {
            delay = buf[j + L::n - 1];
            return;
        }
    }
    for (int32_t i = j; i < j + L::n; ++i) {
        delay_smooth(delay, buf[i], pole, snap_sq);
        buf[i] = delay;
    }
}

// comb_chunk for landed gains over a chunk that lanes_in_range admits, L::n
// samples at a time, over a straight copy of the ring, so that no index
// wraps and no vector reads a cell its own lanes write later. buf holds the
// chunk's phases. Three steps run on it in a pipeline, each a group of
// samples ahead of the next: the sines and targets, the delay smoothing
// (the one chain of dependent steps from sample to sample, see
// delay_step: every step of a bounded delay moves), the comb. The processor
// then works on one group's sines and comb while another's chain runs,
// instead of one waiting for the other.
// Preconditions: len <= linear_max_len, L::n - 1 <= fb_int <= len - 2.
template <class L>
[[gnu::always_inline]] inline bool comb_chunk_lanes(fast_state& st, float* lin, float* buf, float centre, float amount,
                                                    float& target, const float* x, float* y, int64_t m) {
    const int64_t len = st.len, k = st.k;
    const linear_comb<L> c(lin, st);
    const linear_comb<lanes1> c1(lin, st);
    const auto mi = static_cast<int32_t>(m);
    const float pole = st.pole, snap_sq = st.snap_sq;
    const typename L::f centre_v = L::splat(centre), amount_v = L::splat(amount);
    const typename L::f pole_v = L::splat(pole), snap_v = L::splat(snap_sq);
    float delay = st.delay;
    int32_t swept = 0, smoothed = 0;
    const auto sweep_to = [&](int32_t end) __attribute__((always_inline)) {
        end = end < mi ? end : mi;
        targets_of_phases<L>(buf, swept, end, centre, amount);
        swept = end;
    };
    const auto smooth_to = [&](int32_t end) __attribute__((always_inline)) {
        end = end < mi ? end : mi;
        if (end == mi && smoothed < mi) target = buf[mi - 1];  // the block's last target, kept by the engine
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
    // Every output's exponent is looked at as it is made: all bits set marks
    // an infinity or a NaN.
    typename L::i bad = L::splat_int(0);
    lanes1::i bad1 = 0;
    // The steady state, each group's three steps by themselves: the sines two
    // groups ahead, the smoothing one ahead, the comb. It stops two groups
    // short of the chunk's end; the rest runs step after step.
    if (mi >= 3 * g) {
        for (; j + 3 * g <= mi; j += g) {
            target_group<L>(buf, j + 2 * g, centre_v, amount_v);
            smooth_group<L>(buf, j + g, delay, pole, snap_sq, pole_v, snap_v);
            bad = bad | L::non_finite(comb_lanes<L>(c, buf, x, y, j));
        }
        swept = j + 2 * g;
        smoothed = j + g;
    }
    sweep_to(mi);
    smooth_to(mi);
    for (; j + g <= mi; j += g) bad = bad | L::non_finite(comb_lanes<L>(c, buf, x, y, j));
    for (; j < mi; ++j) bad1 = bad1 | lanes1::non_finite(comb_lanes<lanes1>(c1, buf, x, y, j));
    st.delay = delay;
    const float cells_d = delay * st.fs;
    st.whole = static_cast<int32_t>(cells_d);
    st.frac = cells_d - static_cast<float>(static_cast<int32_t>(cells_d));

    // The newest min(m, len) cells back into the ring, at (k + 1 + j) mod len.
    const int64_t first = m > len ? m - len : 0;
    int64_t p = k + 1 + first;
    while (p >= len) p -= len;
    const int64_t count = m - first;
    const int64_t head = len - p < count ? len - p : count;
    copy_cells<L>(st.cells + p, lin + len + first, head);
    copy_cells<L>(st.cells, lin + len + first + head, count - head);
    int64_t kn = k + m;
    while (kn >= len) kn -= len;
    st.k = kn;
    return L::none(bad) && lanes1::none(bad1);
}

// Whether comb_chunk_lanes may run the whole block: the sweep's sine lies in
// [-1, 1] (dh_approx_sin_cycle), so every target c + s * a lies in
// [c - |a|, c + |a|] as rounded (rounding is monotonic); the smoothing keeps
// the delay between its start and the targets (see pole_ok below), so every
// delay lies there too. All give a cell count in [0, trunc_limit): the clamp
// at 0 and the cut never apply, and no delay or target is -0 (a sum of
// non-negative terms that rounds to zero is +0), so the split is plain
// truncation. Also false for a NaN anywhere.
inline bool lanes_in_range(const fast_state& st, float centre, float amount) {
    const float a = dh_approx_abs(amount);
    const float lo = centre - a;
    const float hi = centre + a;
    const float dc = st.delay * st.fs;
    return lo >= 0.0f && hi * st.fs < st.trunc_limit && dc >= 0.0f && dc < st.trunc_limit &&
           dh_approx_bits(st.delay) != 0x80000000u;
}

// Preconditions (checked by engine_process): phase in [0, 1), 0 <= step < 1,
// the feedback delay on its target, and every gain landed unless
// gains_move. Returns whether it saw every output sample finite (only the
// lanes path looks).
template <class L, bool gains_move>
[[gnu::always_inline]] inline bool process_fast(dh_flanger* f, const float* in, float* out, uint64_t n) {
    dh_comb* c = &f->comb;
    const float step = dh_lfo_step(f->lfo.increment);
    float phase = f->lfo.phase;
    const float len_f = static_cast<float>(c->length);
    fast_state st{};
    st.delay = c->ff_delay_current;
    st.frac = c->ff_frac;
    st.whole = static_cast<int64_t>(c->ff_int);
    st.pole = c->delay_smoother.pole;
    st.snap_sq = c->delay_smoother.snap_thresh_sq;
    st.fs = c->sample_rate;
    st.trunc_limit = len_f < 8388608.0f ? len_f : 8388608.0f;
    st.blend = c->blend.current;
    st.ff = c->ff.current;
    st.fb = c->fb.current;
    st.blend_t = c->blend.target;
    st.ff_t = c->ff.target;
    st.fb_t = c->fb.target;
    st.blend_p = c->blend.smoother.pole;
    st.ff_p = c->ff.smoother.pole;
    st.fb_p = c->fb.smoother.pole;
    st.cells = f->memory.cells;
    st.len = static_cast<int64_t>(c->length);
    st.k = static_cast<int64_t>(f->memory.write_index);
    st.fb_int = static_cast<int64_t>(c->fb_int);
    st.fb_frac = c->fb_frac;
    st.comb = c;
    // The smoothing step stays between delay and target for a pole in
    // [0, 1 - 2^-20]: its rounding errors are far below the pole's pull.
    const bool pole_ok = st.pole >= 0.0f && st.pole <= 1.0f - 0x1p-20f;

    // The straight copy of the ring needs a short ring and a feedback tap at
    // least a vector's width back (not so at very low sample rates).
    const bool lanes = !gains_move && st.len <= linear_max_len && st.fb_int >= L::n - 1 && st.fb_int <= st.len - 2 &&
                       pole_ok && lanes_in_range(st, f->centre_delay, f->amount);

    bool seen_finite = lanes;
    float target = c->ff_delay;
    alignas(32) float targets[chunk + 4];
    alignas(32) float lin[linear_max_len + chunk];
    for (uint64_t base = 0; base < n; base += chunk) {
        const int64_t m = static_cast<int64_t>(n - base < chunk ? n - base : chunk);
        if (lanes) {
            sweep_phases<L>(phase, step, targets, static_cast<uint64_t>(m));
            seen_finite =
                comb_chunk_lanes<L>(st, lin, targets, f->centre_delay, f->amount, target, in + base, out + base, m) &&
                seen_finite;
            continue;
        }
        const bool bounded = sweep_targets(phase, step, f->centre_delay, f->amount, st.delay, st.fs, st.trunc_limit,
                                           targets, static_cast<uint64_t>(m)) &&
                             pole_ok;
        target = targets[m - 1];
        if (bounded) {
            comb_chunk<gains_move, true>(st, targets, in + base, out + base, m);
        } else {
            comb_chunk<gains_move, false>(st, targets, in + base, out + base, m);
        }
    }

    f->lfo.phase = phase;
    c->ff_delay = target;
    c->ff_delay_current = st.delay;
    c->ff_int = static_cast<uint64_t>(st.whole);
    c->ff_frac = st.frac;
    c->blend.current = st.blend;
    c->ff.current = st.ff;
    c->fb.current = st.fb;
    f->memory.write_index = static_cast<uint64_t>(st.k);
    return seen_finite;
}

bool process_moving(dh_flanger* f, const float* in, float* out, uint64_t n) {
    return process_fast<lanes_narrow, true>(f, in, out, n);
}

bool process_landed_narrow(dh_flanger* f, const float* in, float* out, uint64_t n) {
    return process_fast<lanes_narrow, false>(f, in, out, n);
}

#if defined(SWEEPCOMB_VEC8)
// The same loop compiled for AVX2 (without FMA) as a whole, with the comb
// eight lanes wide.
[[gnu::target("avx2")]] bool process_landed_avx2(dh_flanger* f, const float* in, float* out, uint64_t n) {
    return process_fast<lanes8, false>(f, in, out, n);
}
#endif

}  // namespace

bool engine_use_wide_lanes(engine* e, bool wide) {
    e->process_landed = process_landed_narrow;
#if defined(SWEEPCOMB_VEC8)
    if (wide && cpu_has_avx2()) {
        e->process_landed = process_landed_avx2;
        return true;
    }
#endif
    (void)wide;
    return false;
}

namespace {

// Both entry points' work, here so that neither calls the other through the
// symbol table.
[[gnu::always_inline]] inline bool run_block(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger* f = &e->flanger;
    dh_lfo_update_coeffs_ctrl(&f->lfo);
    // Clears every gain's change marks; nothing sets them during the block, so
    // the per-sample repeats of this update find nothing to do.
    dh_comb_update_coeffs_ctrl(&f->comb);
    if (n == 0) return true;
    if (f->memory.cells == nullptr) {
        for (uint64_t i = 0; i < n; ++i) {
            // The barrier keeps the compiler from making this loop a memset call.
            __asm__ volatile("");
            y[0][i] = 0.0f;
        }
        return true;
    }

    const float step = dh_lfo_step(f->lfo.increment);
    const float phase = f->lfo.phase;
    const dh_comb* c = &f->comb;
    const bool fast =
        phase >= 0.0f && phase < 1.0f && step >= 0.0f && step < 1.0f && c->fb_delay_current == c->fb_delay;
    if (!fast) {
        process_general(f, x[0], y[0], n);
        return false;
    }
    if (gain_landed(&c->blend) && gain_landed(&c->ff) && gain_landed(&c->fb))
        return e->process_landed(f, x[0], y[0], n);
    return process_moving(f, x[0], y[0], n);
}

}  // namespace

void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) { (void)run_block(e, x, y, n); }

bool engine_process_seen_finite(engine* e, const float* const* x, float* const* y, uint64_t n) {
    return run_block(e, x, y, n);
}
