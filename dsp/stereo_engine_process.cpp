// The stereo engine's block: both engines over their channels, then the
// stages after them (the input's share of the direct path, Output, the
// bypass crossfade), each only while it can change a sample.
#include <cstdint>

#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "dsp/stereo_engine.h"

namespace {

// One step of the comb's gain smoothing. Its rounding can stop it a few
// hundred units in the last place short of the target, where each step
// returns the value it was given; there it lands on the target.
inline float gain_step(const dh_smoother_coeffs* c, float current, float target) {
    const float next = dh_smoother_tick(c, current, target);
    return dh_approx_bits(next) == dh_approx_bits(current) ? target : next;
}

inline bool at_rest(const stereo_gain& g, float value) { return g.current == value && g.target == value; }

// One engine over m samples; true when its output is finite.
inline bool run(engine* e, const float* in, float* out, uint64_t m) {
    const float* x[1] = {in};
    float* y[1] = {out};
    return engine_process_seen_finite(e, x, y, m) || engine_block_finite(out, m);
}

// The input's share, Output and a part-way crossfade with their gains
// standing still, over one channel. in is the copy of the input, never the
// output buffer.
void apply_still_mixed(const float* __restrict in, float* __restrict out, uint64_t m, float d, float g, float f) {
    const bool use_direct = d != 0.0f, use_output = g != 1.0f, use_fade = f != 0.0f;
    for (uint64_t i = 0; i < m; ++i) {
        float w = out[i];
        if (use_direct) w = w + fp_env_mul_as_x86(in[i], d);
        if (use_output) w = fp_env_mul_as_x86(w, g);
        if (use_fade) w = fp_env_mul_as_x86(w, 1.0f - f) + fp_env_mul_as_x86(in[i], f);
        out[i] = w;
    }
}

// The stages with their gains standing still: one pass per channel, each
// stage present or not for the whole pass. Output alone (the other stages
// at rest) runs in place with dry unread.
void apply_still(const float* const* dry, float* const* y, uint64_t m, float d, float g, float f) {
    const bool use_direct = d != 0.0f, use_output = g != 1.0f, use_fade = f != 0.0f;
    for (int c = 0; c < 2; ++c) {
        float* out = y[c];
        const float* in = dry[c];
        if (f == 1.0f) {
            for (uint64_t i = 0; i < m; ++i) out[i] = in[i];
        } else if (!use_direct && !use_fade) {
            // Not reading dry lets this loop run several samples at a time
            // when dry is the output itself.
            if (use_output) {
                for (uint64_t i = 0; i < m; ++i) out[i] = fp_env_mul_as_x86(out[i], g);
            }
        } else {
            apply_still_mixed(in, out, m, d, g, f);
        }
    }
}

// Every stage over m samples of flanger output in y, with the input's copy
// in dry. While a gain moves, sample by sample; a stage whose gain stands
// where it changes nothing is skipped, so that a stage that lands mid-block
// leaves the rest of it exactly as the flanger made it. At full bypass the
// input itself comes out, whatever the flanger made of it.
void apply_stages(stereo_engine* s, const float* const* dry, float* const* y, uint64_t m) {
    float d = s->direct_input.current, g = s->output.current, f = s->fade;
    const float dt = s->direct_input.target, gt = s->output.target, ft = s->fade_target;
    const float step = ft > f ? s->fade_step : -s->fade_step;
    uint64_t i = 0;
    for (; i < m && !(d == dt && g == gt && f == ft); ++i) {
        d = gain_step(&s->gain_smoother, d, dt);
        g = gain_step(&s->gain_smoother, g, gt);
        if (f != ft) {
            f = f + step;
            f = f > 1.0f ? 1.0f : (f < 0.0f ? 0.0f : f);
        }
        for (int c = 0; c < 2; ++c) {
            const float in = dry[c][i];
            float w = y[c][i];
            if (d != 0.0f) w = w + fp_env_mul_as_x86(in, d);
            if (g != 1.0f) w = fp_env_mul_as_x86(w, g);
            if (f == 1.0f) {
                w = in;
            } else if (f != 0.0f) {
                w = fp_env_mul_as_x86(w, 1.0f - f) + fp_env_mul_as_x86(in, f);
            }
            y[c][i] = w;
        }
    }
    s->direct_input.current = d;
    s->output.current = g;
    s->fade = f;
    if (i < m) {
        const float* rest_in[2] = {dry[0] + i, dry[1] + i};
        float* rest_out[2] = {y[0] + i, y[1] + i};
        apply_still(rest_in, rest_out, m - i, d, g, f);
    }
}

// The input copied out of the way (chunk by chunk) before anything is
// written: the stages read it after the engines have run, and the right
// input may be the left output.
bool process_through_copies(stereo_engine* s, const float* const* x, float* const* y, uint64_t n) {
    bool finite = true;
    uint64_t base = 0;
    do {
        const uint64_t m = n - base < stereo_chunk ? n - base : stereo_chunk;
        for (uint64_t i = 0; i < m; ++i) s->dry[0][i] = x[0][base + i];
        const bool shared = x[1] == x[0];
        if (!shared) {
            for (uint64_t i = 0; i < m; ++i) s->dry[1][i] = x[1][base + i];
        }
        const float* dry[2] = {s->dry[0], shared ? s->dry[0] : s->dry[1]};
        float* out[2] = {y[0] + base, y[1] + base};
        finite = run(&s->channel[0], dry[0], out[0], m) && finite;
        finite = run(&s->channel[1], dry[1], out[1], m) && finite;
        apply_stages(s, dry, out, m);
        base += m;
    } while (base < n);
    return finite;
}

}  // namespace

void stereo_engine_process_block(stereo_engine* s, const float* const* x, float* const* y, uint64_t n) {
    // The input is read again after the engines only by the stages below
    // Mix 50 % and the bypass; at rest the engines run straight over the
    // host's buffers, as the mono plug-in does.
    const bool straight = at_rest(s->direct_input, 0.0f) && s->fade == 0.0f && s->fade_target == 0.0f &&
                          x[1] != static_cast<const float*>(y[0]);
    bool finite;
    if (straight) {
        finite = run(&s->channel[0], x[0], y[0], n);
        finite = run(&s->channel[1], x[1], y[1], n) && finite;
        // Only Output can be away from rest here; the stages never read the
        // input (dry) when the other two are.
        if (!at_rest(s->output, 1.0f)) apply_stages(s, y, y, n);
    } else {
        finite = process_through_copies(s, x, y, n);
    }
    if (!finite) stereo_engine_reset(s);
}
