// The engine's fast forms, one entry each, for dsp/engine.cpp to choose
// from. Each runs a block on the lanes path (dsp/lanes_path.h) with its own
// lane form when that path takes the block as the flanger holds it, after
// the block-rate updates; step is the LFO's step per sample (dh_lfo_step)
// and, with the phase, in [0, 1).
#pragma once

#include <cstdint>

#include "dsp/dh_flanger.h"

enum class lanes_outcome : uint8_t {
    declined,  // the path does not take this block: nothing was changed
    ran,       // ran; some output sample was not finite
    ran_finite,
};

// A block of up to 7 samples one at a time over the ring in place
// (dsp/short_path.h); longer ones decline.
lanes_outcome engine_short_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n);
lanes_outcome engine_lanes1_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n);
// Four lanes (dsp/lanes4.h); builds without them decline every block.
lanes_outcome engine_lanes4_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n);
// Eight lanes (dsp/lanes8.h), built for AVX2 without FMA: only for
// processors that have it (engine_cpu_has_avx2). x86-64 builds only.
lanes_outcome engine_lanes8_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n);
// Whether this processor runs AVX2 and the system saves its registers.
bool engine_cpu_has_avx2();
