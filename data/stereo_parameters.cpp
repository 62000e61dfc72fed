/*
 * Joins what hosts are told and how values are mapped into one table, which the parameterTable
 * functions search by ID and then follow through an index map to the record.
 */
#include "data/stereo_parameters.h"

using namespace vst3;

// Each normalized default must map to the plain default of its record: Output gives 24/36 * 36 -
// 24 = 0 dB, Spread 0.5 * 180 = 90.
const ParameterInfo stereoParameterInfo[stereoParameterCount] = {
    parameterInfoRate,
    parameterInfoAmount,
    parameterInfoFeedback,
    parameterInfoOf(stereoParameterIdSpread, u"Spread", u"\u00B0", 0.5),
    parameterInfoOf(stereoParameterIdMix, u"Mix", u"%", 0.5),
    // 24 dB of the range's 36 lie below 0 dB.
    parameterInfoOf(stereoParameterIdOutput, u"Output", u"dB", 24.0 / 36.0),
    // The host's bypass switch: two states, found by its flag.
    parameterInfoOf(stereoParameterIdBypass, u"Bypass", u"", 0.0,
                    ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 1),
};

// Bypass's two-state flag makes parameterAdjustPlain snap it, 0.5 to 1 and 0.49 to 0.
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
// Holds only while both arrays keep the same order.
constexpr std::uint64_t identity[stereoParameterCount] = {0, 1, 2, 3, 4, 5, 6};
}

const ParameterTable stereoParameterTable = {stereoParameterInfo, stereoParameterInData, identity,
                                             stereoParameterCount};
