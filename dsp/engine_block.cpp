#include "dsp/engine_block.h"

#include <cstring>

// A NaN or an infinity has every exponent bit set. Branch-free so that it
// costs a few vector operations per block.
bool engine_block_finite(const float* y, uint64_t n) {
    uint32_t bad = 0;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t u;
        std::memcpy(&u, &y[i], sizeof u);
        bad |= static_cast<uint32_t>((u & 0x7F800000u) == 0x7F800000u);
    }
    return bad == 0;
}

void engine_process_block(engine* e, const float* const* x, float* const* y, uint64_t n) {
    if (!engine_process_seen_finite(e, x, y, n) && !engine_block_finite(y[0], n)) engine_reset(e);
}

bool engine_accept_sample_rate(double rate, float* narrowed) {
    constexpr double max_rate = 1.0e9;
    if (!(rate > 0.0 && rate <= max_rate)) return false;
    const float f = static_cast<float>(rate);
    if (!(f > 0.0f)) return false;
    *narrowed = f;
    return true;
}
