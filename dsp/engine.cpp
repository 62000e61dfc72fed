// The engine's operations. engine_process is the flanger's per-sample steps
// restructured for speed over the same bits: state lives in locals for the
// block, and a few steps take shortcuts that give the identical result on
// the domain where they are used (each named where it is used). Outside that
// domain the block runs the steps exactly as written (process_general).
// tests/dsp compares the two with the literal baseline bit for bit.
#include "dsp/engine.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void engine_init(engine* e) { dh_flanger_setup(&e->flanger); }

void engine_set_sample_rate(engine* e, float sample_rate) { dh_flanger_prepare(&e->flanger, sample_rate); }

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
#if defined(__SSE2__)
inline __m128 sin_unit_phase4(__m128 x) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
  const __m128 half_pi = _mm_set1_ps(dh_approx_half_pi);
  const __m128 y = _mm_sub_ps(_mm_add_ps(x, x), one);
  const __m128 ay = _mm_andnot_ps(sign, y);
  const __m128 z = _mm_andnot_ps(sign, _mm_sub_ps(_mm_add_ps(ay, ay), one));
  const __m128 w = _mm_sub_ps(half_pi, _mm_mul_ps(z, half_pi));
  const __m128 c = _mm_sub_ps(_mm_set1_ps(dh_approx_sin_c0), _mm_mul_ps(w, _mm_set1_ps(dh_approx_sin_c1)));
  const __m128 p = _mm_add_ps(_mm_mul_ps(c, _mm_mul_ps(w, w)), w);
  return _mm_xor_ps(p, _mm_andnot_ps(y, sign));
}
#endif

inline float sin_unit_phase(float x) {
  const float y = (x + x) - 1.0f;
  const float ay = dh_approx_abs(y);
  const float z = dh_approx_abs((ay + ay) - 1.0f);
  const float w = dh_approx_half_pi - (z * dh_approx_half_pi);
  const float p = ((dh_approx_sin_c0 - (w * dh_approx_sin_c1)) * (w * w)) + w;
  return (dh_approx_bits(y) & 0x80000000u) ? p : -p;
}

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
#if defined(__SSE2__)
    const uint32_t pb = dh_approx_bits(phase);
    const uint32_t e = pb >> 23;  // phase >= 0: no sign bit
    if (e >= 30 && e < 127 && m - j >= 4) {
      const float top = dh_approx_float((e + 1) << 23);
      const float half_u = dh_approx_float((e - 24) << 23);
      const float u = half_u + half_u;
      const float s = phase + step;
      const float delta = s - phase;  // both on the grid u: exact
      // Exact rounding error of phase + step (two-sum), to spot the tie.
      const float bv = s - phase;
      const float err = (phase - (s - bv)) + (step - bv);
      if (dh_approx_abs(err) != half_u) {
        const __m128 d = _mm_set1_ps(delta);
        const __m128 d4 = _mm_add_ps(_mm_add_ps(d, d), _mm_add_ps(d, d));
        __m128 p4 = _mm_add_ps(_mm_set1_ps(phase), _mm_mul_ps(d, _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f)));
        const __m128 limit = _mm_set1_ps(top - u);
        while (m - j >= 4 && (_mm_movemask_ps(_mm_cmple_ps(p4, limit)) & 8) != 0) {
          _mm_storeu_ps(t + j, p4);
          j += 4;
          p4 = _mm_add_ps(p4, d4);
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
// parallel.
inline float sweep_targets(float phase, float step, float centre, float amount, float* t, uint64_t m) {
  sweep_phases(phase, step, t, m);
#if defined(__SSE2__)
  for (uint64_t j = m; j % 4 != 0; ++j) t[j] = 0.0f;
  const __m128 c4 = _mm_set1_ps(centre), a4 = _mm_set1_ps(amount);
  for (uint64_t j = 0; j < m; j += 4) {
    const __m128 s = sin_unit_phase4(_mm_loadu_ps(t + j));
    _mm_storeu_ps(t + j, _mm_add_ps(c4, _mm_mul_ps(s, a4)));
  }
#else
  for (uint64_t j = 0; j < m; ++j) t[j] = centre + (sin_unit_phase(t[j]) * amount);
#endif
  return phase;
}

// One step of the feedforward delay toward its sweep target, and its split
// into whole cells and a fraction when it moved. The split of a delay below
// the memory length (and below 2^23) is hardware truncation, which equals
// floor for such non-negative values; at or beyond it, the cut.
struct delay_state {
  float delay;
  float frac;
  int64_t whole;
};

inline void delay_step(delay_state& st, float target, float pole, float snap_sq, float fs, float trunc_limit,
                       const dh_comb* c) {
  if (!(st.delay == target)) {
    const float s = ((st.delay - target) * pole) + target;
    const float d = s - target;
    if (d * d <= snap_sq) {
      SWEEPCOMB_KEEP_BRANCH();
      st.delay = target;
    } else {
      st.delay = s;
    }
    float cells_d = st.delay * fs;
    cells_d = cells_d > 0.0f ? cells_d : 0.0f;
    if (cells_d < trunc_limit) {
      const int32_t whole = static_cast<int32_t>(cells_d);
      st.frac = cells_d - static_cast<float>(whole);
      st.whole = whole;
    } else {
      SWEEPCOMB_KEEP_BRANCH();
      uint64_t w;
      dh_comb_split(c, cells_d, &w, &st.frac);
      st.whole = static_cast<int64_t>(w);
    }
  }
}

// Preconditions (checked by engine_process): phase in [0, 1), 0 <= step < 1,
// the feedback delay on its target, and every gain landed unless
// gains_move. Ring indices are signed here: the memory is far shorter than
// 2^63 cells.
template <bool gains_move>
void process_fast(dh_flanger* f, const float* in, float* out, uint64_t n) {
  dh_comb* c = &f->comb;
  const float step = dh_lfo_step(f->lfo.increment);
  float phase = f->lfo.phase;
  const float centre = f->centre_delay;
  const float amount = f->amount;

  const float pole = c->delay_smoother.pole;
  const float snap_sq = c->delay_smoother.snap_thresh_sq;
  const float fs = c->sample_rate;
  float target = c->ff_delay;
  delay_state ds{c->ff_delay_current, c->ff_frac, static_cast<int64_t>(c->ff_int)};
  const int64_t fb_int = static_cast<int64_t>(c->fb_int);
  const float fb_frac = c->fb_frac;

  float blend = c->blend.current, ff = c->ff.current, fb = c->fb.current;
  const float blend_t = c->blend.target, ff_t = c->ff.target, fb_t = c->fb.target;
  const float blend_p = c->blend.smoother.pole, ff_p = c->ff.smoother.pole, fb_p = c->fb.smoother.pole;

  float* const cells = f->memory.cells;
  const int64_t len = static_cast<int64_t>(c->length);
  int64_t k = static_cast<int64_t>(f->memory.write_index);
  const float len_f = static_cast<float>(c->length);
  const float trunc_limit = len_f < 8388608.0f ? len_f : 8388608.0f;

  alignas(16) float targets[chunk + 4];
  for (uint64_t base = 0; base < n; base += chunk) {
    const int64_t m = static_cast<int64_t>(n - base < chunk ? n - base : chunk);
    phase = sweep_targets(phase, step, centre, amount, targets, static_cast<uint64_t>(m));
    const float* x = in + base;
    float* y = out + base;
    int64_t j = 0;
    while (j < m) {
      // A run of samples in which neither the write index nor the feedback
      // taps pass the end of the ring, so they simply count up.
      const int64_t nf = k >= fb_int ? k - fb_int : k - fb_int + len;
      const int64_t mf = nf == 0 ? len - 1 : nf - 1;
      int64_t run = m - j;
      run = len - 1 - k < run ? len - 1 - k : run;
      run = len - nf < run ? len - nf : run;
      run = len - mf < run ? len - mf : run;
      if (run == 0) {
        // The write index wraps at this sample.
        target = targets[j];
        if (gains_move) {
          blend = ((blend - blend_t) * blend_p) + blend_t;
          ff = ((ff - ff_t) * ff_p) + ff_t;
          fb = ((fb - fb_t) * fb_p) + fb_t;
        }
        delay_step(ds, target, pole, snap_sq, fs, trunc_limit, c);
        const float a = cells[nf];
        const float r = a + (fb_frac * (cells[mf] - a));
        const float v = (r * fb) + x[j];
        k = 0;
        cells[0] = v;
        const int64_t nr = ds.whole > 0 ? len - ds.whole : 0;
        const int64_t mr = nr == 0 ? len - 1 : nr - 1;
        const float e = cells[nr];
        const float q = e + (ds.frac * (cells[mr] - e));
        y[j] = (q * ff) + (blend * v);
        ++j;
        continue;
      }
      const float* pa = cells + nf;
      const float* pb = cells + mf;
      float* pw = cells + k + 1;
      for (int64_t i = 0; i < run; ++i) {
        target = targets[j + i];
        if (gains_move) {
          blend = ((blend - blend_t) * blend_p) + blend_t;
          ff = ((ff - ff_t) * ff_p) + ff_t;
          fb = ((fb - fb_t) * fb_p) + fb_t;
        }
        delay_step(ds, target, pole, snap_sq, fs, trunc_limit, c);
        const float a = pa[i];
        const float r = a + (fb_frac * (pb[i] - a));
        const float v = (r * fb) + x[j + i];
        pw[i] = v;
        int64_t nr = k + 1 + i - ds.whole;
        nr += nr < 0 ? len : 0;
        int64_t mr = nr - 1;
        mr += mr < 0 ? len : 0;
        const float e = cells[nr];
        const float q = e + (ds.frac * (cells[mr] - e));
        y[j + i] = (q * ff) + (blend * v);
      }
      k += run;
      j += run;
    }
  }

  f->lfo.phase = phase;
  c->ff_delay = target;
  c->ff_delay_current = ds.delay;
  c->ff_int = static_cast<uint64_t>(ds.whole);
  c->ff_frac = ds.frac;
  c->blend.current = blend;
  c->ff.current = ff;
  c->fb.current = fb;
  f->memory.write_index = static_cast<uint64_t>(k);
}

}  // namespace

void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
  dh_flanger* f = &e->flanger;
  dh_lfo_update_coeffs_ctrl(&f->lfo);
  // Clears every gain's change marks; nothing sets them during the block, so
  // the per-sample repeats of this update find nothing to do.
  dh_comb_update_coeffs_ctrl(&f->comb);
  if (n == 0) return;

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
