// The sweep on the lanes path: the LFO's phases several samples at a time,
// their sines, and the delay targets that follow them. Internal to each unit
// that includes it (see dsp/engine_lanes8.cpp); the map at the top of
// dsp/engine.cpp says which steps these restate.
#pragma once

#include <cstdint>

#include "dsp/dh_approx.h"
#include "dsp/lanes1.h"

namespace {

// dh_approx_sin_cycle for a phase already in [0, 1), lane by lane: its first
// step, x - floor(x), gives x itself there (or +0 for -0, which the next
// step maps alike). The polynomial p is never negative there (+0 at
// w = +0), so "p when y < 0, else -p" is p with the sign bit set to the
// inverse of y's.
template <lane_form L>
typename L::f sin_unit_phase(typename L::f x) {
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

// The phases of the next m samples into t, p' = p + step wrapped into
// [0, 1) (dh_lfo_tick's first three steps), with the wrap by compare and
// subtract: p + step lies in [0, 2), where p - floor(p) is p itself or p - 1
// exactly. Needs phase in [0, 1) and step in [0, 1).
//
// Runs of L::n at a time where that gives the same bits: while p and
// p + step stay inside one binade [2^e, 2^(e+1)) below 1, every sum is
// rounded to the same grid u = 2^(e-23) and p itself lies on it, so each
// step adds the same delta = round(step / u) * u exactly, unless step / u
// ends in exactly one half, where the rounding follows p's last bit. Then
// p + k * delta is exact for every k that keeps the sum below 2^(e+1) - u
// (k * delta itself is then a multiple of u below 2^(e+1), so exact too;
// for the last lane k = L::n is a power of two, exact anyway).
template <lane_form L>
void sweep_phases(float& phase_io, float step, float* t, int32_t m) {
    using F = typename L::f;
    float phase = phase_io;
    int32_t j = 0;
    while (j < m) {
        if constexpr (L::n > 1) {
            const auto pb = static_cast<uint32_t>(lanes1::bits(phase));
            const uint32_t e = pb >> 23;  // phase >= 0: no sign bit
            if (e >= 30 && e < 127 && m - j >= L::n) {
                const float top = lanes1::from_bits(static_cast<int32_t>((e + 1) << 23));
                const float half_u = lanes1::from_bits(static_cast<int32_t>((e - 24) << 23));
                const float u = half_u + half_u;
                const float s = phase + step;
                const float delta = s - phase;  // both on the grid u: exact
                // Exact rounding error of phase + step (two-sum), to spot the tie.
                const float err = (phase - (s - delta)) + (step - delta);
                if ((lanes1::bits(err) & INT32_MAX) != lanes1::bits(half_u)) {
                    const F d = L::splat(delta);
                    const F dn = d * L::splat(static_cast<float>(L::n));
                    F pv = L::splat(phase) + (d * L::ramp());
                    const float limit = top - u;
                    // The last lane is the largest: while it is within the limit, all are.
                    while (m - j >= L::n && L::last(pv) <= limit) {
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
        // Rare (once per LFO cycle): a branch, not a select on the chain.
        if (__builtin_expect(p >= 1.0f, 0)) p = p - 1.0f;
        phase = p;
        t[j++] = p;
    }
    phase_io = phase;
}

// The targets centre + sin * amount of the group of samples from j: buf
// holds their phases and receives the targets.
template <lane_form L>
void target_group(float* buf, int32_t j, typename L::f centre, typename L::f amount) {
    L::store(buf + j, centre + (sin_unit_phase<L>(L::load(buf + j)) * amount));
}

// The same for the samples [from, to).
template <lane_form L>
[[gnu::always_inline]] inline void targets_of_phases(float* buf, int32_t from, int32_t to, float centre, float amount) {
    int32_t j = from;
    for (; j + L::n <= to; j += L::n) target_group<L>(buf, j, L::splat(centre), L::splat(amount));
    for (; j < to; ++j) target_group<lanes1>(buf, j, centre, amount);
}

}  // namespace
