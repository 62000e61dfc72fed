#include "data/stereo_parameters.h"

using namespace vst3;

namespace {

constexpr ParameterInfo continuous(ParamID id, const char16 (&title)[128], const char16 (&units)[128],
                                   double defaultNormalized) {
    ParameterInfo info{};
    info.id = id;
    for (int i = 0; i < 128; ++i) {
        info.title[i] = title[i];
        info.shortTitle[i] = title[i];
        info.units[i] = units[i];
    }
    info.stepCount = 0;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = 0;
    info.flags = ParameterInfo::kCanAutomate;
    return info;
}

constexpr char16 spreadTitle[128] = u"Spread";
constexpr char16 mixTitle[128] = u"Mix";
constexpr char16 outputTitle[128] = u"Output";
constexpr char16 bypassTitle[128] = u"Bypass";
constexpr char16 degrees[128] = u"\u00B0";
constexpr char16 percent[128] = u"%";
constexpr char16 decibels[128] = u"dB";
constexpr char16 none[128] = u"";

// The host's bypass switch: two states, found by its flag.
constexpr ParameterInfo bypassInfo() {
    ParameterInfo info = continuous(stereoParameterIdBypass, bypassTitle, none, 0.0);
    info.stepCount = 1;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return info;
}

}  // namespace

const ParameterInfo stereoParameterInfo[stereoParameterCount] = {
    parameterInfoRate,
    parameterInfoAmount,
    parameterInfoFeedback,
    continuous(stereoParameterIdSpread, spreadTitle, degrees, 0.5),
    continuous(stereoParameterIdMix, mixTitle, percent, 0.5),
    // 24 dB of the range's 36 lie below 0 dB.
    continuous(stereoParameterIdOutput, outputTitle, decibels, 24.0 / 36.0),
    bypassInfo(),
};

const ParameterInData stereoParameterInData[stereoParameterCount] = {
    parameterRecordRate,
    parameterRecordAmount,
    parameterRecordFeedback,
    {.index = stereo_param_spread, .min = 0.0, .max = 180.0, .defaultValue = 90.0, .flags = 0, .logRatio = 0.0},
    {.index = stereo_param_mix, .min = 0.0, .max = 100.0, .defaultValue = 50.0, .flags = 0, .logRatio = 0.0},
    {.index = stereo_param_output, .min = -24.0, .max = 12.0, .defaultValue = 0.0, .flags = 0, .logRatio = 0.0},
    {.index = stereo_param_bypass,
     .min = 0.0,
     .max = 1.0,
     .defaultValue = 0.0,
     .flags = parameterFlagTwoStateA,
     .logRatio = 0.0},
};

namespace {
constexpr std::uint64_t identity[stereoParameterCount] = {0, 1, 2, 3, 4, 5, 6};
}

const ParameterTable stereoParameterTable = {stereoParameterInfo, stereoParameterInData, identity,
                                             stereoParameterCount};
