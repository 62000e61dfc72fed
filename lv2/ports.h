// The LV2 plug-in's ports, in the order its Turtle lists them: one control
// input per parameter (port k is record k of parameterInData), then the
// audio input and the audio output.
//
// Prefix lv2: the LV2 plug-in's own constants.
#pragma once

#include <cstdint>

#include "data/parameters.h"

inline constexpr std::uint32_t lv2PortInput = parameterCount;
inline constexpr std::uint32_t lv2PortOutput = parameterCount + 1;
inline constexpr std::uint32_t lv2PortCount = parameterCount + 2;
