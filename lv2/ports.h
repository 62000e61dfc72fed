// The LV2 plug-ins' ports, in the order their Turtle lists them: one control
// input per parameter (port k is record k of the plug-in's parameter table),
// then the audio inputs, then the audio outputs.
//
// Names: lv2 marks the LV2 plug-ins' own constants.
#pragma once

#include <cstdint>

#include "data/parameters.h"
#include "data/stereo_parameters.h"

// The mono plug-in: one audio port each way.
inline constexpr std::uint32_t lv2PortInput = parameterCount;
inline constexpr std::uint32_t lv2PortOutput = parameterCount + 1;
inline constexpr std::uint32_t lv2PortCount = parameterCount + 2;

// The stereo plug-in: left and right in, left and right out. Its Bypass
// record's port is "enabled", the inverse of Bypass (1 plays the effect).
inline constexpr std::uint32_t lv2StereoPortEnabled = stereoParameterBypassRecord;
inline constexpr std::uint32_t lv2StereoPortInput = stereoParameterCount;       // left, then right
inline constexpr std::uint32_t lv2StereoPortOutput = stereoParameterCount + 2;  // left, then right
inline constexpr std::uint32_t lv2StereoPortCount = stereoParameterCount + 4;
