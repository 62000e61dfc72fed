// Constant descriptions of the module: class IDs, names, versions, vendor
// and the two audio buses.
//
// Names: data is constant description data; a W suffix marks UTF-16 texts.
#pragma once

#include "vst3/component.h"
#include "vst3/factory.h"

// Class IDs of the processor and of its edit controller, laid out by the
// platform's byte order like every other ID.
extern const vst3::Uid dataPluginCID;
extern const vst3::Uid dataControllerCID;

// The class IDs' four words, as written in preset files and moduleinfo.json.
inline constexpr vst3::uint32 dataPluginCIDWords[4] = {0x5EC0B1A7, 0x3F1D4C2E, 0x9A6B7D11, 0x0C4E2F83};
inline constexpr vst3::uint32 dataControllerCIDWords[4] = {0x5EC0B1A8, 0x3F1D4C2E, 0x9A6B7D11, 0x0C4E2F84};

// UTF-16 texts, 64 units each, zero after the text.
extern const vst3::char16 dataProductNameW[64];
extern const vst3::char16 dataVST3ControllerNameW[64];
extern const vst3::char16 dataProductVersionW[64];
extern const vst3::char16 dataVST3SDKVersionW[64];

// 8-bit texts of the factory and class descriptions.
inline constexpr const char* dataVendor = "Vormaxel";
inline constexpr const char* dataVendorUrl = "https://vormaxel.example/sweepcomb";
inline constexpr const char* dataVendorEmail = "support@vormaxel.example";
inline constexpr const char* dataProductName = "Dravenholt flanger example";
inline constexpr const char* dataProductDescription =
    "A mono flanger: a comb filter over a short ring memory, swept by a sine LFO";
inline constexpr const char* dataSupportUrl = "mailto:support@vormaxel.example";
inline constexpr const char* dataControllerName = "Dravenholt flanger example Controller";
inline constexpr const char* dataProductVersion = "1.3.0.1";
inline constexpr const char* dataSDKVersion = "VST VST 3.7.12 | Halvo";
inline constexpr const char* dataAudioEffectCategory = "Audio Module Class";
inline constexpr const char* dataControllerCategory = "Component Controller Class";
inline constexpr const char* dataSubCategories = "Fx|Modulation";

// The LV2 plug-in's URI. Hosts store it in their sessions: never change it.
// Its major version is the module's major version 1; a version that breaks
// compatibility needs a new URI.
inline constexpr const char* dataLv2PluginUri = "urn:vormaxel:sweepcomb";

// The CLAP plug-in's id. Hosts store it in their projects: never change it.
inline constexpr const char* dataClapPluginId = "com.vormaxel.sweepcomb";

// The one mono input bus and the one mono output bus.
extern const vst3::BusInfo busInfoAudioInput;
extern const vst3::BusInfo busInfoAudioOutput;
