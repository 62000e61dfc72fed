// The engine's fast forms, one entry each, for dsp/engine.cpp to choose
// from. Each lanes entry runs a block of `count` engines on the lanes path
// (dsp/lanes_path.h) with its own lane form when that path takes the block
// as the flangers hold it, after the block-rate updates: one engine, or a
// pair at one setting (the stereo flanger's channels, from in[0], in[1] to
// out[0], out[1]) in one pipeline. step is the LFO's step per sample
// (dh_lfo_step), the same for every engine, and, with each phase, in
// [0, 1).
#pragma once

#include <cstdint>

#include "dsp/dh_flanger.h"

enum class lanes_outcome : uint8_t {
    declined,  // the path does not take this block: nothing was changed
    ran,       // ran; some output sample was not finite
    ran_finite,
};

// The longest block the short path takes.
inline constexpr uint64_t engine_short_max = 7;

// A block of up to engine_short_max samples one at a time over the ring in
// place (dsp/short_path.h); longer ones decline.
lanes_outcome engine_short_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n);
// count is 1 or 2.
lanes_outcome engine_lanes1_run(dh_flanger* const* f, int count, float step, const float* const* in, float* const* out,
                                uint64_t n);
// Four lanes (dsp/lanes4.h); builds without them decline every block.
lanes_outcome engine_lanes4_run(dh_flanger* const* f, int count, float step, const float* const* in, float* const* out,
                                uint64_t n);
// Eight lanes (dsp/lanes8.h), built for AVX2 without FMA: only for
// processors that have it (engine_cpu_has_avx2). x86-64 builds only.
lanes_outcome engine_lanes8_run(dh_flanger* const* f, int count, float step, const float* const* in, float* const* out,
                                uint64_t n);
// Whether this processor runs AVX2 and the system saves its registers.
bool engine_cpu_has_avx2();
