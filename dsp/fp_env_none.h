// Targets without a flush switch of their own: nothing to set or give back.
// Included through dsp/fp_env.h.
#pragma once

using fp_env_state = unsigned int;

inline fp_env_state fp_env_flush_denormals() { return 0; }
inline void fp_env_restore(fp_env_state) {}

// Without flushing there is no tiny product to treat apart.
static inline float fp_env_mul_as_x86(float x, float g) { return x * g; }
