// Helpers shared by the DSP tests: bit patterns and replayable seeds.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

inline uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }
inline float from_bits(uint32_t u) { return std::bit_cast<float>(u); }

// The seed of a randomised test: `fallback`, or SWEEPCOMB_SEED to replay
// another. Pair with SEED_TRACE so that a failure prints it.
inline uint32_t test_seed(uint32_t fallback) {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s && *s ? static_cast<uint32_t>(std::strtoul(s, nullptr, 0)) : fallback;
}

#define SEED_TRACE(seed) \
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with SWEEPCOMB_SEED=" + std::to_string(seed) + ")")

// Compares two floats by bit pattern, printing both as hex on failure.
#define EXPECT_BITS(expected_bits, value)                                                                             \
    EXPECT_EQ(static_cast<uint32_t>(expected_bits), bits(value))                                                      \
        << std::hex << "expected 0x" << static_cast<uint32_t>(expected_bits) << ", got 0x" << bits(value) << std::dec \
        << " (" << (value) << ")"

#define ASSERT_BITS(expected_bits, value)                                                                             \
    ASSERT_EQ(static_cast<uint32_t>(expected_bits), bits(value))                                                      \
        << std::hex << "expected 0x" << static_cast<uint32_t>(expected_bits) << ", got 0x" << bits(value) << std::dec \
        << " (" << (value) << ")"

#define ASSERT_BITS_ZERO(value) ASSERT_BITS(0u, value)
