#include "data/parameters.h"

#include <cmath>

using namespace vst3;

const ParameterInfo parameterInfo[parameterCount] = {
    {
        .id = parameterIdRate,
        .title = u"Rate",
        .shortTitle = u"Rate",
        .units = u"Hz",
        .stepCount = 0,
        .defaultNormalizedValue = 0.6058715015092473,
        .unitId = 0,
        .flags = ParameterInfo::kCanAutomate,
    },
    {
        .id = parameterIdAmount,
        .title = u"Amount",
        .shortTitle = u"Amount",
        .units = u"%",
        .stepCount = 0,
        .defaultNormalizedValue = 0.5,
        .unitId = 0,
        .flags = ParameterInfo::kCanAutomate,
    },
    {
        .id = parameterIdFeedback,
        .title = u"Feedback",
        .shortTitle = u"Feedback",
        .units = u"%",
        .stepCount = 0,
        .defaultNormalizedValue = 0.5,
        .unitId = 0,
        .flags = ParameterInfo::kCanAutomate,
    },
};

const ParameterInData parameterInData[parameterCount] = {
    {.index = 0, .min = 0.01, .max = 20.0, .defaultValue = 1.0, .flags = parameterFlagLogarithmic,
     .logRatio = 7.600902459542082},
    {.index = 1, .min = 0.0, .max = 100.0, .defaultValue = 50.0, .flags = 0, .logRatio = 0.0},
    {.index = 2, .min = -99.9, .max = 99.9, .defaultValue = 0.0, .flags = 0, .logRatio = 0.0},
};

const std::uint64_t parameterInfoToDataIndex[parameterCount] = {0, 1, 2};

int parameterPositionOfId(ParamID id) {
    for (std::size_t p = 0; p < parameterCount; ++p) {
        if (parameterInfo[p].id == id) return static_cast<int>(p);
    }
    return -1;
}

int parameterRecordOfId(ParamID id) {
    int p = parameterPositionOfId(id);
    return p < 0 ? -1 : static_cast<int>(parameterInfoToDataIndex[p]);
}

double parameterMapToPlain(const ParameterInData& r, double x) {
    if (r.flags & parameterFlagLogarithmic) return std::exp(x * r.logRatio) * r.min;
    return x * (r.max - r.min) + r.min;
}

double parameterMapToNormalized(const ParameterInData& r, double v) {
    if (r.flags & parameterFlagLogarithmic) return std::log(v / r.min) / r.logRatio;
    return (v - r.min) / (r.max - r.min);
}

double parameterAdjustPlain(const ParameterInData& r, double v) {
    if (r.flags & (parameterFlagTwoStateA | parameterFlagTwoStateB)) {
        v = v >= 0.5 ? 1.0 : 0.0;
    } else if ((r.flags & parameterFlagInteger) && !std::isnan(v)) {
        double rounded = v >= 0 ? v + 0.5 : v + -0.5;
        // Converting a double outside the int32 range is undefined; saturate.
        if (rounded >= 2147483647.0) {
            v = 2147483647.0;
        } else if (rounded <= -2147483648.0) {
            v = -2147483648.0;
        } else {
            v = static_cast<double>(static_cast<std::int32_t>(rounded));
        }
    }
    if (r.min > v) return r.min;
    if (v > r.max) return r.max;
    return v;
}
