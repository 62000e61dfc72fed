// Comb filter over one ring memory, both delays fractional and smoothed:
//   v = x + fb * (v delayed by the feedback delay)      (written to memory)
//   y = blend * v + ff * (v delayed by the feedforward delay)
// A delay of D cells is read by linear interpolation between neighbours.
// Settings, coefficients and smoothing live in dh_comb; the ring's cells and
// write index live apart in dh_comb_memory, over a block the caller owns.
// Names: dh_comb_ is this module's records and operations (module, verb).
// Products of the signal go through fp_env_mul_as_x86, so that a product rounding
// up to the smallest normal is flushed alike on every instruction set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/dh_approx.h"
#include "dsp/dh_smoother.h"
#include "dsp/fp_env.h"

struct dh_comb_gain {
    dh_smoother_coeffs smoother;
    float current;
    float target;
};

struct dh_comb {
    float sample_rate;
    uint64_t length;
    float max_delay;
    dh_comb_gain blend;
    dh_comb_gain ff;
    dh_comb_gain fb;
    dh_smoother_coeffs delay_smoother;
    float ff_delay_current;
    float fb_delay_current;
    uint64_t ff_int;
    float ff_frac;
    uint64_t fb_int;
    float fb_frac;
    float ff_delay;
    float fb_delay;
};

struct dh_comb_memory {
    float* cells;
    uint64_t write_index;
};

inline constexpr float dh_comb_max_delay = 0.002f;  // s: the memory's reach
inline constexpr float dh_comb_fb_delay = 0.001f;   // s
inline constexpr float dh_comb_mix_gain = 0.7071f;  // blend and feedforward

inline void dh_comb_setup(dh_comb* c) {
    c->max_delay = dh_comb_max_delay;
    dh_smoother_setup(&c->blend.smoother);
    dh_smoother_setup(&c->ff.smoother);
    dh_smoother_setup(&c->fb.smoother);
    dh_smoother_setup(&c->delay_smoother);
    c->delay_smoother.snap_thresh = 1e-6f;
    c->blend.target = dh_comb_mix_gain;
    c->ff.target = dh_comb_mix_gain;
    c->fb.target = 0.0f;
    c->ff_delay = 0.0f;
    c->fb_delay = dh_comb_fb_delay;
}

inline void dh_comb_prepare(dh_comb* c, float sample_rate) {
    c->sample_rate = sample_rate;
    c->length = static_cast<uint64_t>(dh_approx_ceil(c->max_delay * sample_rate)) + 1u;
    dh_smoother_prepare(&c->blend.smoother, sample_rate);
    dh_smoother_prepare(&c->ff.smoother, sample_rate);
    dh_smoother_prepare(&c->fb.smoother, sample_rate);
    dh_smoother_prepare(&c->delay_smoother, sample_rate);
    dh_smoother_compute_coeffs(&c->delay_smoother);
}

inline uint64_t dh_comb_memory_size(const dh_comb* c) { return c->length * sizeof(float); }

inline void dh_comb_attach_memory(dh_comb_memory* m, void* block) { m->cells = static_cast<float*>(block); }

// Splits a non-negative delay in cells into whole cells and a fraction; a
// distance at or beyond the memory is cut to `length` cells, no fraction.
// The cut is decided on the float, before the conversion, so that a huge or
// infinite delay never reaches an out-of-range float-to-integer conversion.
inline void dh_comb_split(const dh_comb* c, float d, uint64_t* whole, float* frac) {
    assert(!(d < 0.0f));
    const float i = dh_approx_floor(d);
    if (i >= static_cast<float>(c->length)) {
        *whole = c->length;
        *frac = 0.0f;
        return;
    }
    *frac = d - i;
    *whole = static_cast<uint64_t>(i);
}

inline void dh_comb_do_update_coeffs(dh_comb* c, bool force) {
    if (force || !(c->ff_delay_current == c->ff_delay)) {
        c->ff_delay_current = dh_smoother_tick_snap(&c->delay_smoother, c->ff_delay_current, c->ff_delay);
        float d = c->ff_delay_current * c->sample_rate;
        if (!(d > 0.0f)) d = 0.0f;
        dh_comb_split(c, d, &c->ff_int, &c->ff_frac);
    }
    if (force || !(c->fb_delay_current == c->fb_delay)) {
        c->fb_delay_current = dh_smoother_tick_snap(&c->delay_smoother, c->fb_delay_current, c->fb_delay);
        const float d = c->fb_delay_current * c->sample_rate;
        const float e = d > 1.0f ? d - 1.0f : 0.0f;
        dh_comb_split(c, e, &c->fb_int, &c->fb_frac);
    }
}

inline void dh_comb_update_coeffs_ctrl(dh_comb* c) {
    dh_smoother_update_coeffs_ctrl(&c->blend.smoother);
    dh_smoother_update_coeffs_ctrl(&c->ff.smoother);
    dh_smoother_update_coeffs_ctrl(&c->fb.smoother);
}

inline void dh_comb_update_coeffs_sample(dh_comb* c) {
    c->blend.current = dh_smoother_tick(&c->blend.smoother, c->blend.current, c->blend.target);
    c->ff.current = dh_smoother_tick(&c->ff.smoother, c->ff.current, c->ff.target);
    c->fb.current = dh_smoother_tick(&c->fb.smoother, c->fb.current, c->fb.target);
    dh_comb_do_update_coeffs(c, false);
}

// Reads the ring `dist` cells back from k, interpolating toward the cell
// before it; dist never exceeds the length, so both indices stay inside.
inline float dh_comb_read(const float* cells, uint64_t length, uint64_t k, uint64_t dist, float frac) {
    assert(k < length && dist <= length);
    const uint64_t n = k < dist ? k - dist + length : k - dist;
    const float a = cells[n];
    const float b = cells[n == 0 ? length - 1 : n - 1];
    return a + fp_env_mul_as_x86(b - a, frac);
}

inline float dh_comb_tick(const dh_comb* c, dh_comb_memory* m, float x) {
    const uint64_t len = c->length;
    uint64_t k = m->write_index;
    const float r = dh_comb_read(m->cells, len, k, c->fb_int, c->fb_frac);
    const float v = fp_env_mul_as_x86(r, c->fb.current) + x;
    k = k + 1 == len ? 0 : k + 1;
    m->write_index = k;
    m->cells[k] = v;
    const float q = dh_comb_read(m->cells, len, k, c->ff_int, c->ff_frac);
    return fp_env_mul_as_x86(q, c->ff.current) + fp_env_mul_as_x86(v, c->blend.current);
}

inline void dh_comb_clear(dh_comb* c, dh_comb_memory* m, float x0) {
    dh_comb_gain* gains[3] = {&c->blend, &c->ff, &c->fb};
    for (dh_comb_gain* g : gains) {
        dh_smoother_compute_coeffs(&g->smoother);
        g->current = g->target;
    }
    c->ff_delay_current = c->ff_delay;
    c->fb_delay_current = c->fb_delay;
    dh_comb_do_update_coeffs(c, true);
    const float fill = (c->fb.current == 1.0f || c->fb.current == -1.0f) ? 0.0f : x0 / (1.0f - c->fb.current);
    // Without a block (none attached yet) there is nothing to fill.
    if (m->cells != nullptr) {
        for (uint64_t i = 0; i < c->length; ++i) m->cells[i] = fill;
    }
    m->write_index = 0;
}
