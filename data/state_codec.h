// The component state: exactly stateSize bytes, the plain values of Rate,
// Amount and Feedback (parameterInData order) as little-endian IEEE-754
// 32-bit floats, whatever the machine's byte order. No header, no version:
// saved projects and presets hold exactly these bytes, so they never change.
// Every format that saves the mono plug-in's state and every test that builds
// one goes through these two functions.
//
// Names: state is the mono component state (this codec, plugin/state_read.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "data/parameters.h"

inline constexpr std::size_t stateSize = 4 * parameterCount;

// The bytes of `values`, as stored.
inline void stateEncode(const float values[parameterCount], unsigned char bytes[stateSize]) {
    for (std::size_t k = 0; k < parameterCount; ++k) {
        const std::uint32_t u = std::bit_cast<std::uint32_t>(values[k]);
        for (std::size_t i = 0; i < 4; ++i) bytes[4 * k + i] = static_cast<unsigned char>(u >> (8 * i));
    }
}

// Value k of a state as it is stored, unchecked (a NaN comes back as one).
inline float stateValueAt(const unsigned char bytes[stateSize], std::size_t k) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[4 * k + i]) << (8 * i);
    return std::bit_cast<float>(u);
}

// The values stored in `length` bytes, as they stand (not yet limited with
// parameterAdjustPlain: each caller limits them in its own precision). False,
// with `values` untouched, when the length is not stateSize or any value is a
// NaN: a state is taken whole or not at all.
inline bool stateDecode(const unsigned char* bytes, std::size_t length, float values[parameterCount]) {
    if (bytes == nullptr || length != stateSize) return false;
    float read[parameterCount];
    for (std::size_t k = 0; k < parameterCount; ++k) {
        read[k] = stateValueAt(bytes, k);
        if (read[k] != read[k]) return false;
    }
    for (std::size_t k = 0; k < parameterCount; ++k) values[k] = read[k];
    return true;
}
