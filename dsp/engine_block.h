// One block of audio through the engine, with the rule every plug-in format
// shares: a block whose output is not finite resets the engine.
#pragma once

#include <cstdint>

#include "dsp/engine.h"

// n samples from x[0] to y[0] (may be the same array) by engine_process.
// A NaN or infinity from the host that reached the delay memory would keep
// every later block non-finite until the next activation (NaN times a
// feedback gain of 0 is still NaN). Every value written into the memory
// shows in the block's output, so a non-finite output resets the engine and
// the next block starts clean; the bad block itself stays as computed.
void engine_process_block(engine* e, const float* const* x, float* const* y, uint64_t n);

// True when none of the n samples is a NaN or an infinity.
bool engine_block_finite(const float* y, uint64_t n);
