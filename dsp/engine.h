// The whole effect as the processor sees it. The engine owns no memory: the
// caller asks engine_mem_req for the delay memory's size, allocates it, lends
// it with engine_mem_set and frees it after the last engine_process.
// Names: engine_ is an operation on the whole effect, as every plug-in format
// calls it (these, and the block rules of dsp/engine_block.h).
#pragma once

#include <cstdint>

#include "dsp/dh_flanger.h"

// The forms engine_process runs a block in: the reference alone
// (dh_flanger_process), or the lanes path with up to 1, 4 or 8 lanes (the
// reference where that path does not take the block).
enum class engine_form : uint8_t { reference, lanes1, lanes4, lanes8 };

struct engine {
    dh_flanger flanger;
    // The widest form engine_process may use, chosen by engine_init.
    engine_form form;
};

// Parameter indices of engine_set_parameter.
inline constexpr uint64_t engine_param_rate = 0;      // Hz, 0.01 to 20
inline constexpr uint64_t engine_param_amount = 1;    // %, 0 to 100
inline constexpr uint64_t engine_param_feedback = 2;  // %, -99.9 to 99.9

// Settings and defaults; the caller then writes each parameter's default.
// The form is engine_widest_form().
void engine_init(engine* e);
// The widest form this build runs on this processor, found once per
// process (engine_form::reference in a build configured with
// SWEEPCOMB_ENGINE_REFERENCE).
engine_form engine_widest_form();
// Keeps e to `form` from now on when this build and processor run it
// (returns true), else returns false and changes nothing. The tests compare
// every form with the reference.
bool engine_use_form(engine* e, engine_form form);
// New sample rate (positive, finite): needs a new memory block and a reset;
// until the block arrives engine_process writes zeros.
void engine_set_sample_rate(engine* e, float sample_rate);
// Bytes of delay memory for the current sample rate (never 0).
uint64_t engine_mem_req(const engine* e);
// Lends a block of at least engine_mem_req bytes; contents need not be clear.
void engine_mem_set(engine* e, void* block);
// Phase 0, gains and delays on their targets, memory cleared.
void engine_reset(engine* e);
// Writes one plain parameter value; other indices change nothing. Takes
// effect in the next engine_process.
void engine_set_parameter(engine* e, uint64_t index, float value);
// n samples from x[0] to y[0] (may be the same array; n may be 0); zeros
// while no memory block is attached. Allocates nothing, divides nothing,
// calls no library function, makes no system call.
void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n);
// engine_process, and true when it saw every output sample finite on the
// way (the lanes path looks at each as it is made); false says only that
// the caller has to look (engine_process_block does).
bool engine_process_seen_finite(engine* e, const float* const* x, float* const* y, uint64_t n);

// The tail: how long the output goes on after the input stops.
//
// The largest feedback gain, in magnitude, that the engine applies from now
// on until a parameter changes: the smoothed gain moves from its current
// value straight toward the target, so the larger of the two bounds it.
float engine_feedback_reach(const engine* e);
// The feedback gain that a plain Feedback value (%) sets as the target.
float engine_feedback_gain(float feedback);
// Samples after the last input sample until every output sample stays
// 120 dB below the loudest sample the delay memory held, while the feedback
// gain stays within `feedback_reach` (< 1): the memory's reach plus the trips
// round the feedback loop that take it that far down. Rounded up; +inf for a
// reach of 1 or more (or NaN).
double engine_tail_samples(double feedback_reach, double sample_rate);
// engine_tail_samples as the whole count every format reports, at most
// UINT32_MAX - 1: UINT32_MAX means "for ever" in VST 3, and hosts would
// process for ever. (CLAP reads anything from INT32_MAX on as "for ever".)
uint32_t engine_tail_count(float feedback_reach, float sample_rate);
