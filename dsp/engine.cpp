// The engine's operations. engine_process is the flanger's per-sample steps
// restructured for speed over the same bits: state lives in locals for the
// block, and a few steps take shortcuts that give the identical result on
// the domain where they are used (each named where it is used). Outside that
// domain the block runs the steps exactly as written (process_general).
// tests/dsp compares the two with the literal baseline bit for bit, with the
// four-lane steps (dsp/vec4.h) and without.
#include "dsp/engine.h"

#include <cstdint>

#include "dsp/fp_env.h"
#include "dsp/vec4.h"

// No memory until engine_mem_set: engine_process then writes silence.
void engine_init(engine* e) {
  dh_flanger_setup(&e->flanger);
  e->flanger.memory.cells = nullptr;
  e->flanger.memory.write_index = 0;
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

// sin_cycle for a phase already in [0, 1): its first step, x - floor(x),
// gives x itself there (or +0 for -0, which the next step maps alike). The
// polynomial p is never negative there (+0 at w = +0), so "p when y < 0,
// else -p" is p with the sign bit set to the inverse of y's.
#if defined(SWEEPCOMB_VEC4)
inline f32x4 sin_unit_phase4(f32x4 x) {
  const f32x4 one = vec4_splat(1.0f);
  const i32x4 sign = vec4_splat_bits(0x80000000u);
  const f32x4 half_pi = vec4_splat(dh_approx_half_pi);
  const f32x4 y = (x + x) - one;
  const f32x4 ay = vec4_float(vec4_bits(y) & ~sign);
  const f32x4 z = vec4_float(vec4_bits((ay + ay) - one) & ~sign);
  const f32x4 w = half_pi - (z * half_pi);
  const f32x4 c = vec4_splat(dh_approx_sin_c0) - (w * vec4_splat(dh_approx_sin_c1));
  const f32x4 p = (c * (w * w)) + w;
  return vec4_float(vec4_bits(p) ^ (~vec4_bits(y) & sign));
}
#else
inline float sin_unit_phase(float x) {
  const float y = (x + x) - 1.0f;
  const float ay = dh_approx_abs(y);
  const float z = dh_approx_abs((ay + ay) - 1.0f);
  const float w = dh_approx_half_pi - (z * dh_approx_half_pi);
  const float p = ((dh_approx_sin_c0 - (w * dh_approx_sin_c1)) * (w * w)) + w;
  return (dh_approx_bits(y) & 0x80000000u) ? p : -p;
}
#endif

constexpr uint64_t chunk = 128;

// The phases of the next m samples, p' = p + step wrapped into [0, 1), with
// the wrap by compare and subtract: p + step lies in [0, 2), where
// p - floor(p) is p itself or p - 1 exactly.
//
// Runs of four at a time where that gives the same bits: while p and
// p + step stay inside one binade [2^e, 2^(e+1)) below 1, every sum is
// rounded to the same grid u = 2^(e-23) and p itself lies on it, so each
// step adds the same delta = round(step / u) * u exactly, unless step / u
// ends in exactly one half, where the rounding follows p's last bit. Then
// p + k * delta is exact for every k that keeps the sum below 2^(e+1) - u.
inline void sweep_phases(float& phase_io, float step, float* t, uint64_t m) {
  float phase = phase_io;
  uint64_t j = 0;
  while (j < m) {
#if defined(SWEEPCOMB_VEC4)
    const uint32_t pb = dh_approx_bits(phase);
    const uint32_t e = pb >> 23;  // phase >= 0: no sign bit
    if (e >= 30 && e < 127 && m - j >= 4) {
      const float top = dh_approx_float((e + 1) << 23);
      const float half_u = dh_approx_float((e - 24) << 23);
      const float u = half_u + half_u;
      const float s = phase + step;
      const float delta = s - phase;  // both on the grid u: exact
      // Exact rounding error of phase + step (two-sum), to spot the tie.
      const float err = (phase - (s - delta)) + (step - delta);
      if (dh_approx_abs(err) != half_u) {
        const f32x4 d = vec4_splat(delta);
        const f32x4 d4 = (d + d) + (d + d);
        f32x4 p4 = vec4_splat(phase) + (d * f32x4{1.0f, 2.0f, 3.0f, 4.0f});
        const float limit = top - u;
        // The last lane is the largest: while it is within the limit, all are.
        while (m - j >= 4 && p4[3] <= limit) {
          vec4_store(t + j, p4);
          j += 4;
          p4 = p4 + d4;
        }
        if (j > 0) phase = t[j - 1];
        if (j >= m) break;
      }
    }
#endif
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
  sweep_phases(phase, step, t, m);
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
    const f32x4 s = sin_unit_phase4(vec4_load(t + j));
    const f32x4 tv = c4 + (s * a4);
    vec4_store(t + j, tv);
    const f32x4 cells = tv * fs4;
    ok = ok & ((cells > zero) & (cells < limit));
  }
  in_range = in_range && vec4_all(ok);
#else
  for (uint64_t j = 0; j < m; ++j) {
    t[j] = centre + (sin_unit_phase(t[j]) * amount);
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
template <bool bounded>
inline void delay_step(fast_state& st, float target) {
  if (bounded || !(st.delay == target)) {
    const float s = ((st.delay - target) * st.pole) + target;
    const float d = s - target;
    if (d * d <= st.snap_sq) {
      SWEEPCOMB_KEEP_BRANCH();
      st.delay = target;
    } else {
      st.delay = s;
    }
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

// Preconditions (checked by engine_process): phase in [0, 1), 0 <= step < 1,
// the feedback delay on its target, and every gain landed unless
// gains_move.
template <bool gains_move>
void process_fast(dh_flanger* f, const float* in, float* out, uint64_t n) {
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

  float target = c->ff_delay;
  alignas(16) float targets[chunk + 4];
  for (uint64_t base = 0; base < n; base += chunk) {
    const int64_t m = static_cast<int64_t>(n - base < chunk ? n - base : chunk);
    const bool bounded = sweep_targets(phase, step, f->centre_delay, f->amount, st.delay, st.fs, st.trunc_limit,
                                       targets, static_cast<uint64_t>(m)) &&
                         pole_ok;
    if (bounded) {
      comb_chunk<gains_move, true>(st, targets, in + base, out + base, m);
    } else {
      comb_chunk<gains_move, false>(st, targets, in + base, out + base, m);
    }
    target = targets[m - 1];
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
}

}  // namespace

void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
  dh_flanger* f = &e->flanger;
  dh_lfo_update_coeffs_ctrl(&f->lfo);
  // Clears every gain's change marks; nothing sets them during the block, so
  // the per-sample repeats of this update find nothing to do.
  dh_comb_update_coeffs_ctrl(&f->comb);
  if (n == 0) return;
  if (f->memory.cells == nullptr) {
    for (uint64_t i = 0; i < n; ++i) {
      // The barrier keeps the compiler from making this loop a memset call.
      __asm__ volatile("");
      y[0][i] = 0.0f;
    }
    return;
  }

  const float step = dh_lfo_step(f->lfo.increment);
  const float phase = f->lfo.phase;
  const dh_comb* c = &f->comb;
  const bool fast = phase >= 0.0f && phase < 1.0f && step >= 0.0f && step < 1.0f &&
                    c->fb_delay_current == c->fb_delay;
  if (!fast) {
    process_general(f, x[0], y[0], n);
    return;
  }
  if (gain_landed(&c->blend) && gain_landed(&c->ff) && gain_landed(&c->fb)) {
    process_fast<false>(f, x[0], y[0], n);
  } else {
    process_fast<true>(f, x[0], y[0], n);
  }
}
