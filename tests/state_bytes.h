// State bytes for tests, made and read with the module's own codec
// (data/state_codec.h), so that no test restates the format.
// tests/data/state_codec_test.cpp holds the codec to the bytes earlier
// versions wrote, and the build's factory presets to the stored ones.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "data/state_codec.h"

inline std::vector<std::uint8_t> stateBytes(float rate, float amount, float feedback) {
    const float values[parameterCount] = {rate, amount, feedback};
    std::vector<std::uint8_t> bytes(stateSize);
    stateEncode(values, bytes.data());
    return bytes;
}

// Value k of a saved state (NaN when the bytes are not a whole state).
inline float stateValue(const std::vector<std::uint8_t>& bytes, std::size_t k) {
    if (bytes.size() != stateSize) return std::numeric_limits<float>::quiet_NaN();
    return stateValueAt(bytes.data(), k);
}
