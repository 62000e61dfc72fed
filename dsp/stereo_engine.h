// The stereo flanger: two mono engines, one per channel, each over its own
// ring memory, with the right channel's LFO ahead of the left's by Spread.
// Around them:
//   Mix     the comb's direct and swept gains, equal power (cos, sin of
//           Mix * 90 degrees); at 50 % the mono's 0.7071 and 0.7071, and
//           below 50 % the direct share that the comb's direct path (which
//           carries the feedback) gives up is taken from the input itself,
//           so that 0 % is the input alone;
//   Output  a gain after the flanger, 0 dB a gain of exactly 1;
//   Bypass  a linear crossfade of about 10 ms to the input, while both
//           engines keep running so that the ring is not cut.
// The direct-input and Output gains move with the comb's own gain smoothing
// and land on their targets exactly; each stage is skipped while it is at
// rest where it changes nothing, so that at Spread 0, Mix 50 %, Output 0 dB
// and Bypass off each channel is the mono engine's output, to the bit.
//
// Like the engine it owns no memory: the caller asks stereo_engine_mem_req,
// allocates one block and lends it with stereo_engine_mem_set.
//
// Names: stereo_engine_ is an operation on the whole stereo effect, as every
// plug-in format calls it; stereo_param_ its parameter indices.
#pragma once

#include <cstdint>

#include "dsp/dh_smoother.h"
#include "dsp/engine.h"

// Parameter indices of stereo_engine_set_parameter: the engine's three,
// then the stereo controls (plain values).
inline constexpr uint64_t stereo_param_spread = 3;  // degrees, 0 to 180
inline constexpr uint64_t stereo_param_mix = 4;     // % wet, 0 to 100
inline constexpr uint64_t stereo_param_output = 5;  // dB, -24 to +12
inline constexpr uint64_t stereo_param_bypass = 6;  // 0 or 1

// Samples taken at a time through the copies of the input that the
// direct-input path and the bypass need.
inline constexpr uint64_t stereo_chunk = 256;

// A gain moved by the comb's gain smoothing, landing on its target exactly
// where a smoothing step would stop short of it.
struct stereo_gain {
    float current;
    float target;
};

struct stereo_engine {
    engine channel[2];   // left, right
    float spread_phase;  // the right LFO's lead, in cycles: Spread / 360
    dh_smoother_coeffs gain_smoother;
    stereo_gain direct_input;  // the input's share of the direct path (Mix below 50 %)
    stereo_gain output;        // the Output gain
    float fade;                // 0 playing to 1 bypassed
    float fade_target;
    float fade_step;  // per sample: about 10 ms from end to end
    bool ready;       // memory attached and reset since the last sample rate
    float dry[2][stereo_chunk];
};

// Settings and defaults of both engines and the stereo controls; the caller
// then writes each parameter's default.
void stereo_engine_init(stereo_engine* s);
// As engine_use_form, for both engines.
bool stereo_engine_use_form(stereo_engine* s, engine_form form);
// New sample rate (positive, finite): needs a new memory block and a reset.
void stereo_engine_set_sample_rate(stereo_engine* s, float sample_rate);
// Bytes of delay memory for both channels at the current sample rate.
uint64_t stereo_engine_mem_req(const stereo_engine* s);
// Lends one block of at least stereo_engine_mem_req bytes, split between
// the channels.
void stereo_engine_mem_set(stereo_engine* s, void* block);
// Both engines reset, the left LFO at phase 0 and the right at Spread's
// lead with its delay already there; every stereo gain on its target.
void stereo_engine_reset(stereo_engine* s);
// Writes one plain parameter value (indices 0 to 2 reach both engines);
// other indices change nothing. Takes effect in the next block. A Spread
// change while running moves the right LFO to the new lead at once.
void stereo_engine_set_parameter(stereo_engine* s, uint64_t index, float value);
// n samples from x[0], x[1] to y[0], y[1]. x[0] and x[1] may be the same
// array (one input feeding both channels), and either input may be the
// output of its own channel or of the other: every input sample is read
// before an output sample is written over it. A block whose flanger output
// is not finite resets both engines after it, so that they stay Spread
// apart; the block itself stays as computed. Allocates nothing, calls no
// library function.
void stereo_engine_process_block(stereo_engine* s, const float* const* x, float* const* y, uint64_t n);
// The larger of the two engines' feedback reach (engine_feedback_reach).
float stereo_engine_feedback_reach(const stereo_engine* s);
