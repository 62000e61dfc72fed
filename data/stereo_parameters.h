// The stereo plug-in's seven parameters: the mono's three with their IDs,
// ranges, mapping and records, then Spread, Mix, Output and Bypass. Element
// k of every per-parameter array of the stereo plug-in (the processor's
// two arrays, the controller's values, the values of its state) belongs to
// record k of stereoParameterInData, whose `index` is the stereo engine's
// parameter index (dsp/stereo_engine.h).
//
// Names: stereoParameter is the stereo plug-in's table, its IDs and records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/parameters.h"
#include "dsp/stereo_engine.h"

inline constexpr std::size_t stereoParameterCount = 7;

// IDs that hosts store in their automation: never change them.
inline constexpr vst3::ParamID stereoParameterIdSpread = 3;
inline constexpr vst3::ParamID stereoParameterIdMix = 4;
inline constexpr vst3::ParamID stereoParameterIdOutput = 5;
inline constexpr vst3::ParamID stereoParameterIdBypass = 6;

extern const vst3::ParameterInfo stereoParameterInfo[stereoParameterCount];
extern const ParameterInData stereoParameterInData[stereoParameterCount];
extern const ParameterTable stereoParameterTable;

// The record of the host's bypass switch.
inline constexpr std::size_t stereoParameterBypassRecord = 6;
