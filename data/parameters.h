// The three parameters: what the host is told, how values are mapped and
// limited, and the rules every part of the module applies to them.
//
// Element k of every per-parameter array (the controller's values, the
// processor's two arrays, the 12-byte state) belongs to record k of
// parameterInData: Rate, Amount, Feedback.
//
// Names: parameter is the tables, their flags and their rules. A parameter has
// two indices: its position in parameterInfo (what hosts count) and its
// record in parameterInData (what every value array uses); parameterInfoToDataIndex
// maps one to the other (the identity here) and parameterRecordOfId goes from
// an ID to the record in one step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/controller.h"

inline constexpr std::uint32_t parameterFlagTwoStateA = 1;
inline constexpr std::uint32_t parameterFlagTwoStateB = 2;
inline constexpr std::uint32_t parameterFlagInteger = 4;
inline constexpr std::uint32_t parameterFlagLogarithmic = 8;

struct ParameterInData {
    std::uint64_t index;  // engine parameter index
    double min;
    double max;
    double defaultValue;
    std::uint32_t flags;  // parameterFlag* bits
    double logRatio;      // ln(max / min) for a logarithmic parameter, else 0
};

inline constexpr std::size_t parameterCount = 3;

inline constexpr vst3::ParamID parameterIdRate = 0x6840f1e0;
inline constexpr vst3::ParamID parameterIdAmount = 0x38f50098;
inline constexpr vst3::ParamID parameterIdFeedback = 0x3f974705;

// A parameter's ParameterInfo as hosts are told it: the title is also the
// short title, the root unit; continuous and automatable unless told.
constexpr vst3::ParameterInfo parameterInfoOf(vst3::ParamID id, const char16_t* title, const char16_t* units,
                                              double defaultNormalized,
                                              vst3::int32 flags = vst3::ParameterInfo::kCanAutomate,
                                              vst3::int32 stepCount = 0) {
    vst3::ParameterInfo info{};
    info.id = id;
    for (int i = 0; title[i] != 0 && i < 127; ++i) info.title[i] = info.shortTitle[i] = title[i];
    for (int i = 0; units[i] != 0 && i < 127; ++i) info.units[i] = units[i];
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = 0;
    info.flags = flags;
    return info;
}

// Each parameter's two records, which the stereo plug-in's table shares.
inline constexpr vst3::ParameterInfo parameterInfoRate =
    parameterInfoOf(parameterIdRate, u"Rate", u"Hz", 0.6058715015092473);
inline constexpr vst3::ParameterInfo parameterInfoAmount = parameterInfoOf(parameterIdAmount, u"Amount", u"%", 0.5);
inline constexpr vst3::ParameterInfo parameterInfoFeedback =
    parameterInfoOf(parameterIdFeedback, u"Feedback", u"%", 0.5);
inline constexpr ParameterInData parameterRecordRate = {.index = 0,
                                                        .min = 0.01,
                                                        .max = 20.0,
                                                        .defaultValue = 1.0,
                                                        .flags = parameterFlagLogarithmic,
                                                        .logRatio = 7.600902459542082};
inline constexpr ParameterInData parameterRecordAmount = {
    .index = 1, .min = 0.0, .max = 100.0, .defaultValue = 50.0, .flags = 0, .logRatio = 0.0};
inline constexpr ParameterInData parameterRecordFeedback = {
    .index = 2, .min = -99.9, .max = 99.9, .defaultValue = 0.0, .flags = 0, .logRatio = 0.0};

extern const vst3::ParameterInfo parameterInfo[parameterCount];
extern const ParameterInData parameterInData[parameterCount];
extern const std::uint64_t parameterInfoToDataIndex[parameterCount];

// One product's parameters as the rules below see them: what hosts are
// told, by position, and the records their values are mapped with.
struct ParameterTable {
    const vst3::ParameterInfo* info;
    const ParameterInData* data;
    const std::uint64_t* infoToData;
    std::size_t count;
};

// The mono plug-in's three.
extern const ParameterTable parameterTable;

// Position of the table's info record with this ID, or -1 when none has it.
int parameterTablePositionOfId(const ParameterTable& table, vst3::ParamID id);
// The table's data position for an ID, or -1 for an ID it does not list.
int parameterTableRecordOfId(const ParameterTable& table, vst3::ParamID id);

// Position of the parameterInfo record with this ID, or -1 when none has it.
int parameterPositionOfId(vst3::ParamID id);

// The parameterInData position for an ID, or -1 for an ID that is none of the three.
int parameterRecordOfId(vst3::ParamID id);

double parameterMapToPlain(const ParameterInData& record, double normalized);
double parameterMapToNormalized(const ParameterInData& record, double plain);

// The value that may be stored: two-state and integer rules, then the limit
// to [min, max]. A NaN is passed on; callers that store refuse it first.
double parameterAdjustPlain(const ParameterInData& record, double plain);

// The single-precision value the processor stores for a normalized value:
// parameterAdjustPlain of parameterMapToPlain, narrowed, to the bit, with
// the same float wherever the library's exp and log differ in the last bit
// of the double. For a logarithmic record and a value in [0, 1] it takes a
// cheaper exponential than the library's (see parameters.cpp). NaN stays NaN.
float parameterStoredOfNormalized(const ParameterInData& record, double normalized);
