// Names: fp_env_ is the thread's floating-point environment and the products
// it governs.
//
// Flush-to-zero around a block of audio, in one place for every plug-in
// format. Denormal numbers in the feedback tail would make the DSP slow and
// would give other bits on machines that handle them differently, so each
// block runs with denormal inputs and results flushed to zero, and the
// host's own setting is given back afterwards.
//
//   fp_env_state s = fp_env_flush_denormals();
//   ... the block ...
//   fp_env_restore(s);
//
// The instruction sets part in one place: x86-64 decides that a result is
// too small (and flushes it) after rounding it, AArch64 before. A product
// whose exact value lies just below the smallest normal, 2^-126, and rounds
// up to it is kept on x86-64 and flushed on AArch64; the DSP's products of
// a signal by a gain or fraction go through fp_env_mul_as_x86, which gives
// the x86-64 result everywhere (sums are exact at that size, so they agree).
//
// The platform's part lives in one small header per instruction set.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include "dsp/fp_env_x86.h"
#elif defined(__aarch64__) || defined(_M_ARM64)
#include "dsp/fp_env_arm64.h"
#else
#include "dsp/fp_env_none.h"
#endif
