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

// The sweep targets of the next m samples: the phase chain alone (one add
// and a rarely taken wrap per sample), then the sines in parallel.
// Wrap by compare and subtract: p lies in [0, 2), where p - floor(p) is p,
// or p - 1 exactly.
inline float sweep_targets(float phase, float step, float centre, float amount, float* t, uint64_t m) {
  for (uint64_t j = 0; j < m; ++j) {
    float p = phase + step;
    if (p >= 1.0f) {
      SWEEPCOMB_KEEP_BRANCH();
      p = p - 1.0f;
    }
    phase = p;
    t[j] = p;
  }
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

// Preconditions (checked by engine_process): phase in [0, 1), 0 <= step < 1,
// the feedback delay on its target, and every gain landed unless
// gains_move.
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
  float delay = c->ff_delay_current;
  uint64_t ff_int = c->ff_int;
  float ff_frac = c->ff_frac;
  const uint64_t fb_int = c->fb_int;
  const float fb_frac = c->fb_frac;

  float blend = c->blend.current, ff = c->ff.current, fb = c->fb.current;
  const float blend_t = c->blend.target, ff_t = c->ff.target, fb_t = c->fb.target;
  const float blend_p = c->blend.smoother.pole, ff_p = c->ff.smoother.pole, fb_p = c->fb.smoother.pole;

  float* const cells = f->memory.cells;
  const uint64_t len = c->length;
  uint64_t k = f->memory.write_index;
  // Hardware truncation equals floor for non-negative values below 2^23;
  // at or above the memory length the split is cut instead.
  const float len_f = static_cast<float>(len);
  const float trunc_limit = len_f < 8388608.0f ? len_f : 8388608.0f;

  alignas(16) float targets[chunk + 4];
  for (uint64_t base = 0; base < n; base += chunk) {
    const uint64_t m = n - base < chunk ? n - base : chunk;
    phase = sweep_targets(phase, step, centre, amount, targets, m);
    const float* x = in + base;
    float* y = out + base;
    for (uint64_t j = 0; j < m; ++j) {
      target = targets[j];
      if (gains_move) {
        blend = ((blend - blend_t) * blend_p) + blend_t;
        ff = ((ff - ff_t) * ff_p) + ff_t;
        fb = ((fb - fb_t) * fb_p) + fb_t;
      }
      if (!(delay == target)) {
        const float s = ((delay - target) * pole) + target;
        const float d = s - target;
        if (d * d <= snap_sq) {
          SWEEPCOMB_KEEP_BRANCH();
          delay = target;
        } else {
          delay = s;
        }
        float cells_d = delay * fs;
        cells_d = cells_d > 0.0f ? cells_d : 0.0f;
        if (cells_d < trunc_limit) {
          const int32_t whole = static_cast<int32_t>(cells_d);
          ff_frac = cells_d - static_cast<float>(whole);
          ff_int = static_cast<uint64_t>(whole);
        } else {
          SWEEPCOMB_KEEP_BRANCH();
          dh_comb_split(c, cells_d, &ff_int, &ff_frac);
        }
      }

      const float r = dh_comb_read(cells, len, k, fb_int, fb_frac);
      const float v = (r * fb) + x[j];
      k = k + 1 == len ? 0 : k + 1;
      cells[k] = v;
      const float q = dh_comb_read(cells, len, k, ff_int, ff_frac);
      y[j] = (q * ff) + (blend * v);
    }
  }

  f->lfo.phase = phase;
  c->ff_delay = target;
  c->ff_delay_current = delay;
  c->ff_int = ff_int;
  c->ff_frac = ff_frac;
  c->blend.current = blend;
  c->ff.current = ff;
  c->fb.current = fb;
  f->memory.write_index = k;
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
