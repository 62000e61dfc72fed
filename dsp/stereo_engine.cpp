// The stereo engine's set-up, reset and parameters: the gains that Mix and
// Output give are worked out here, at block rate, in double precision.
#include "dsp/stereo_engine.h"

#include <cmath>

#include "dsp/engine_controls.h"

namespace {

// Each channel's ring starts on a cache line of its own.
constexpr uint64_t ring_alignment = 64;

uint64_t left_bytes(const stereo_engine* s) {
    const uint64_t n = engine_mem_req(&s->channel[0]);
    return (n + ring_alignment - 1) / ring_alignment * ring_alignment;
}

// v limited to [lo, hi]; a NaN gives lo.
float limit(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// The comb's direct and swept gains and the input's share of the direct
// path for a Mix of `percent`: equal power, direct cos and swept sin of Mix
// times a quarter turn. At 50 % exactly both are the mono's 0.7071 and the
// input's share 0; above it the comb's two paths alone; below it the swept
// gain and the comb's direct gain stay equal and the input makes up the
// rest of the direct path, so that at 0 % the input alone comes out, with
// no feedback ring in it.
void mix_gains(float percent, float* direct, float* swept, float* input) {
    const double m = static_cast<double>(limit(percent, 0.0f, 100.0f)) / 100.0;
    if (m == 0.5) {
        *direct = dh_comb_mix_gain;
        *swept = dh_comb_mix_gain;
        *input = 0.0f;
        return;
    }
    constexpr double quarter_turn = 1.5707963267948966;
    const double c = m == 1.0 ? 0.0 : std::cos(m * quarter_turn);
    const double sn = m == 1.0 ? 1.0 : std::sin(m * quarter_turn);
    *swept = static_cast<float>(sn);
    if (m > 0.5) {
        *direct = static_cast<float>(c);
        *input = 0.0f;
    } else {
        *direct = static_cast<float>(sn);
        *input = static_cast<float>(c - sn);
    }
}

// 0 dB is a gain of exactly 1 (exp(0) is 1 in any library).
float output_gain(float db) {
    constexpr double ln10_over_20 = 0.11512925464970229;
    return static_cast<float>(std::exp(static_cast<double>(limit(db, -24.0f, 12.0f)) * ln10_over_20));
}

}  // namespace

void stereo_engine_init(stereo_engine* s) {
    for (engine& e : s->channel) engine_init(&e);
    dh_smoother_setup(&s->gain_smoother);
    s->spread_phase = 0.0f;
    s->direct_input = {0.0f, 0.0f};
    s->output = {1.0f, 1.0f};
    s->fade = 0.0f;
    s->fade_target = 0.0f;
    s->fade_step = 1.0f;
    s->ready = false;
}

bool stereo_engine_use_form(stereo_engine* s, engine_form form) {
    const bool left = engine_use_form(&s->channel[0], form);
    return engine_use_form(&s->channel[1], form) && left;
}

void stereo_engine_set_sample_rate(stereo_engine* s, float sample_rate) {
    for (engine& e : s->channel) engine_set_sample_rate(&e, sample_rate);
    dh_smoother_prepare(&s->gain_smoother, sample_rate);
    dh_smoother_compute_coeffs(&s->gain_smoother);
    // 10 ms from end to end; at rates below 100 Hz a single step.
    const float step = 100.0f / sample_rate;
    s->fade_step = step < 1.0f ? step : 1.0f;
    s->ready = false;
}

uint64_t stereo_engine_mem_req(const stereo_engine* s) { return left_bytes(s) + engine_mem_req(&s->channel[1]); }

void stereo_engine_mem_set(stereo_engine* s, void* block) {
    engine_mem_set(&s->channel[0], block);
    engine_mem_set(&s->channel[1], static_cast<char*>(block) + left_bytes(s));
}

void stereo_engine_reset(stereo_engine* s) {
    engine_reset(&s->channel[0]);
    engine_reset_at_phase(&s->channel[1], s->spread_phase);
    s->direct_input.current = s->direct_input.target;
    s->output.current = s->output.target;
    s->fade = s->fade_target;
    s->ready = true;
}

void stereo_engine_set_parameter(stereo_engine* s, uint64_t index, float value) {
    switch (index) {
        case engine_param_rate:
        case engine_param_amount:
        case engine_param_feedback:
            for (engine& e : s->channel) engine_set_parameter(&e, index, value);
            break;
        case stereo_param_spread: {
            const float lead = limit(value, 0.0f, 180.0f) / 360.0f;
            // A new lead is measured from where the left LFO stands now; the
            // right delay's smoother glides to the new sweep. The same lead
            // again moves nothing.
            if (s->ready && lead != s->spread_phase) {
                engine_set_lfo_phase(&s->channel[1], engine_lfo_phase(&s->channel[0]) + lead);
            }
            s->spread_phase = lead;
            break;
        }
        case stereo_param_mix: {
            float direct, swept;
            mix_gains(value, &direct, &swept, &s->direct_input.target);
            for (engine& e : s->channel) engine_set_path_gains(&e, direct, swept);
            break;
        }
        case stereo_param_output: s->output.target = output_gain(value); break;
        case stereo_param_bypass: s->fade_target = value >= 0.5f ? 1.0f : 0.0f; break;
        default: break;
    }
}

float stereo_engine_feedback_reach(const stereo_engine* s) {
    const float left = engine_feedback_reach(&s->channel[0]);
    const float right = engine_feedback_reach(&s->channel[1]);
    return right > left ? right : left;  // a NaN left stays NaN
}
