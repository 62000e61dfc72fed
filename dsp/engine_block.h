// The rules every plug-in format shares around the engine: which sample
// rates it accepts, and one block of audio, reset when its output is not
// finite.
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

// The engine sizes its delay memory from the rate and divides by it: a rate
// is accepted when it is positive and finite, at most 1 GHz (beyond, the
// memory size would overflow) and still positive in single precision. On
// success *narrowed holds the rate the engine is prepared with; on refusal it
// is left alone.
bool engine_accept_sample_rate(double rate, float* narrowed);

// True when none of the n samples is a NaN or an infinity.
bool engine_block_finite(const float* y, uint64_t n);
