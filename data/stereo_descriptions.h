// Constant descriptions of the stereo plug-in: its own class IDs and names
// (vendor, version and categories are the mono module's), its buses, and
// its LV2 URI and CLAP id.
//
// Names: dataStereo is the stereo plug-in's description data, beside the
// mono's data.
#pragma once

#include "data/descriptions.h"

// Class IDs of the stereo processor and of its edit controller, made once
// from random bits; hosts store them in their projects: never change them.
inline constexpr vst3::uint32 dataStereoPluginCIDWords[4] = {0x876364F1, 0x4F212653, 0x6974AF19, 0x326BC9DB};
inline constexpr vst3::uint32 dataStereoControllerCIDWords[4] = {0x22789263, 0x6650EB16, 0x246D7DFC, 0xEB37BD8F};
extern const vst3::Uid dataStereoPluginCID;
extern const vst3::Uid dataStereoControllerCID;

inline constexpr const char* dataStereoProductName = "Dravenholt flanger example (stereo)";
inline constexpr const char* dataStereoControllerName = "Dravenholt flanger example (stereo) Controller";
inline constexpr const char* dataStereoProductDescription =
    "A stereo flanger: a comb filter over a short ring memory on each channel, swept by sine LFOs a Spread apart";
extern const vst3::char16 dataStereoProductNameW[64];
extern const vst3::char16 dataStereoControllerNameW[64];

// The LV2 plug-in's URI, beside the mono one in the same bundle. Hosts store
// it in their sessions: never change it.
inline constexpr const char* dataLv2StereoPluginUri = "urn:vormaxel:sweepcomb-stereo";

// The CLAP plug-in's id, beside the mono one in the same factory. Hosts
// store it in their projects: never change it.
inline constexpr const char* dataStereoClapPluginId = "com.vormaxel.sweepcomb-stereo";

// The main buses: a stereo input (or, when the host arranges it, a mono one
// whose channel feeds both sides) and a stereo output.
extern const vst3::BusInfo busInfoStereoInput;
extern const vst3::BusInfo busInfoStereoMonoInput;
extern const vst3::BusInfo busInfoStereoOutput;
