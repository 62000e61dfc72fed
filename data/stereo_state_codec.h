// The stereo plug-in's state: a header that names the format and its
// version, then the plain values of its seven parameters
// (stereoParameterInData order) as little-endian IEEE-754 32-bit floats.
//
//   offset 0   4 bytes  "SCST", the format's tag
//   offset 4   4 bytes  version, little-endian unsigned 32-bit: 1
//   offset 8  28 bytes  Rate, Amount, Feedback, Spread, Mix, Output, Bypass
//
// A state is taken whole or not at all: an unknown tag or version, a length
// other than this version's, or a value that is not finite refuses it. A
// later version keeps the tag, raises the version and may add values; it
// reads every earlier one. Saved projects and presets hold these bytes.
//
// Names: stereoState is the stereo plug-in's state (this codec).
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "data/stereo_parameters.h"

inline constexpr unsigned char stereoStateTag[4] = {'S', 'C', 'S', 'T'};
inline constexpr std::uint32_t stereoStateVersion = 1;
inline constexpr std::size_t stereoStateHeaderSize = 8;
inline constexpr std::size_t stereoStateSize = stereoStateHeaderSize + 4 * stereoParameterCount;

namespace stereo_state_detail {

inline void putWord(unsigned char* at, std::uint32_t u) {
    for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline std::uint32_t wordAt(const unsigned char* at) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return u;
}

}  // namespace stereo_state_detail

// The bytes of `values`, as stored.
inline void stereoStateEncode(const float values[stereoParameterCount], unsigned char bytes[stereoStateSize]) {
    using namespace stereo_state_detail;
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = stereoStateTag[i];
    putWord(bytes + 4, stereoStateVersion);
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        putWord(bytes + stereoStateHeaderSize + 4 * k, std::bit_cast<std::uint32_t>(values[k]));
    }
}

// The values stored in `length` bytes, as they stand (not yet limited with
// parameterAdjustPlain: each caller limits them in its own precision). False,
// with `values` untouched, for anything but a whole, finite state of this
// format and version.
inline bool stereoStateDecode(const unsigned char* bytes, std::size_t length, float values[stereoParameterCount]) {
    using namespace stereo_state_detail;
    if (bytes == nullptr || length != stereoStateSize) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[i] != stereoStateTag[i]) return false;
    }
    if (wordAt(bytes + 4) != stereoStateVersion) return false;
    float read[stereoParameterCount];
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        read[k] = std::bit_cast<float>(wordAt(bytes + stereoStateHeaderSize + 4 * k));
        if (!std::isfinite(read[k])) return false;
    }
    for (std::size_t k = 0; k < stereoParameterCount; ++k) values[k] = read[k];
    return true;
}
