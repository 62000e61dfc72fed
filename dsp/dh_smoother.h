// One-pole smoother: v' = ((v - t) * pole) + t, pole ~ fs / (fs + 2 pi fc).
// The record holds settings and coefficients only; the smoothed value
// belongs to the caller, which passes it in and stores the result.
// Names: dh_smoother_ is this module's record and operations (module, verb).
#pragma once

#include <cstdint>

#include "dsp/dh_approx.h"

struct dh_smoother_coeffs {
    float fs_over_2pi;
    float pole;
    float snap_thresh_sq;
    float cutoff;
    float snap_thresh;
    uint32_t changed;
};

inline constexpr uint32_t dh_smoother_changed_cutoff = 1u;
inline constexpr uint32_t dh_smoother_changed_snap_thresh = 2u;
inline constexpr float dh_smoother_inv_2pi = 0.15915494f;      // 0x3E22F983
inline constexpr float dh_smoother_max_cutoff = 159154944.0f;  // 0x4D17C830

inline void dh_smoother_setup(dh_smoother_coeffs* s) {
    s->cutoff = dh_smoother_inv_2pi * dh_approx_recip(0.05f);
    s->snap_thresh = 0.0f;
    s->changed = 0xFFFFFFFFu;
}

inline void dh_smoother_prepare(dh_smoother_coeffs* s, float sample_rate) {
    s->fs_over_2pi = sample_rate * dh_smoother_inv_2pi;
}

// Cutoffs above 1e9/(2 pi) Hz (and +inf) follow the target at once; NaN
// does not pass the test and goes through the reciprocal.
inline float dh_smoother_pole_of(const dh_smoother_coeffs* s) {
    if (s->cutoff > dh_smoother_max_cutoff) return 0.0f;
    const float a = s->cutoff + s->fs_over_2pi;
    return dh_approx_recip(a) * s->fs_over_2pi;
}

inline void dh_smoother_compute_coeffs(dh_smoother_coeffs* s) {
    s->pole = dh_smoother_pole_of(s);
    s->snap_thresh_sq = s->snap_thresh * s->snap_thresh;
    s->changed = 0;
}

inline void dh_smoother_update_coeffs_ctrl(dh_smoother_coeffs* s) {
    if (s->changed == 0) return;
    if (s->changed & dh_smoother_changed_cutoff) s->pole = dh_smoother_pole_of(s);
    if (s->changed & dh_smoother_changed_snap_thresh) s->snap_thresh_sq = s->snap_thresh * s->snap_thresh;
    s->changed = 0;
}

inline float dh_smoother_tick(const dh_smoother_coeffs* s, float current, float target) {
    return ((current - target) * s->pole) + target;
}

// Lands on the target exactly once the squared distance is within the
// threshold's square; a NaN distance keeps the plain step.
inline float dh_smoother_tick_snap(const dh_smoother_coeffs* s, float current, float target) {
    const float v = ((current - target) * s->pole) + target;
    const float d = v - target;
    return (d * d <= s->snap_thresh_sq) ? target : v;
}
