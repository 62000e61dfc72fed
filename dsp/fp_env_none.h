// Targets without a flush switch of their own: nothing to set or give back.
// Included through dsp/fp_env.h.
#pragma once

using fp_env_state = unsigned int;

inline fp_env_state fp_env_flush_denormals() { return 0; }
inline void fp_env_restore(fp_env_state) {}

inline float fp_env_mul(float x, float g) { return x * g; }

// fp_env_mul lane by lane, for the engine's vector steps (a float works too).
template <class V>
[[gnu::always_inline]] inline V fp_env_mul_lanes(V x, V g) {
    return x * g;
}
