#include "data/parameters.h"

#include <bit>
#include <cmath>

using namespace vst3;

const ParameterInfo parameterInfo[parameterCount] = {parameterInfoRate, parameterInfoAmount, parameterInfoFeedback};

const ParameterInData parameterInData[parameterCount] = {parameterRecordRate, parameterRecordAmount,
                                                         parameterRecordFeedback};

const std::uint64_t parameterInfoToDataIndex[parameterCount] = {0, 1, 2};

const ParameterTable parameterTable = {parameterInfo, parameterInData, parameterInfoToDataIndex, parameterCount};

int parameterTablePositionOfId(const ParameterTable& t, ParamID id) {
    for (std::size_t p = 0; p < t.count; ++p) {
        if (t.info[p].id == id) return static_cast<int>(p);
    }
    return -1;
}

int parameterTableRecordOfId(const ParameterTable& t, ParamID id) {
    int p = parameterTablePositionOfId(t, id);
    return p < 0 ? -1 : static_cast<int>(t.infoToData[p]);
}

int parameterPositionOfId(ParamID id) { return parameterTablePositionOfId(parameterTable, id); }

int parameterRecordOfId(ParamID id) { return parameterTableRecordOfId(parameterTable, id); }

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

// ------------------------------------------- the stored value, cheaper

namespace {

// 2^(j/32) for j = 0 to 31, each within half an ulp.
constexpr double exp2Of32nds[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0, 0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0, 0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0, 0x1.44e086061892dp+0, 0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0, 0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0, 0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0, 0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0,
};

// exp(t) * m for t in [0, 8], within 2^-46 of the exact value (the
// library's exp is within 2^-52): t / ln 2 = k + j/32 + f with |f| <= 1/64,
// and 2^f by its Taylor series to the fifth power (the rest is below 2^-48),
// in pairs so that the steps overlap.
double expTimes(double t, double m) {
    const double u = t * 0x1.71547652b82fep+5;   // 32 t / ln 2, at most 370
    const double n = (u + 0x1.8p52) - 0x1.8p52;  // u rounded to a whole number
    const double f = (u - n) * 0x1p-5;           // exact: u and n lie within 1/2
    const int whole = static_cast<int>(n);
    const double f2 = f * f;
    const double p = (1.0 + f * 0x1.62e42fefa39efp-1) + f2 * ((0x1.ebfbdff82c58fp-3 + f * 0x1.c6b08d704a0c0p-5) +
                                                              f2 * (0x1.3b2ab6fba4e77p-7 + f * 0x1.5d87fe78a6731p-10));
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>((whole >> 5) + 1023) << 52);
    return ((exp2Of32nds[whole & 31] * m) * p) * scale;
}

// Whether every double within y * 2^-40 of y (a positive double in the
// range of normal floats) narrows to the same float as y, rounding to
// nearest (the mode the module computes in). The exact value of
// exp(t) * min, the library's rounding of it and expTimes' all lie within
// that distance, so then all three narrow alike. Narrowing drops 29 bits;
// its result changes where they are 1 followed by zeros (halfway), and
// 2^-40 * y is at most 2^13 units of the last of them.
bool roundsAlike(double y) {
    constexpr std::uint64_t half = std::uint64_t{1} << 28, margin = std::uint64_t{1} << 14;
    const std::uint64_t dropped = std::bit_cast<std::uint64_t>(y) & ((half << 1) - 1);
    return dropped - (half - margin) >= 2 * margin;  // unsigned: outside half +- margin
}

float limitTo(float v, const ParameterInData& r) {
    // Rounding keeps order, so limiting the narrowed value to the narrowed
    // ends gives the narrowing of the limited double.
    const float lo = static_cast<float>(r.min), hi = static_cast<float>(r.max);
    if (lo > v) return lo;
    if (v > hi) return hi;
    return v;
}

// Out of line, so that the common path needs no stack frame.
[[gnu::noinline, gnu::cold]] float storedByTheRules(const ParameterInData& r, double x) {
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}

}  // namespace

float parameterStoredOfNormalized(const ParameterInData& r, double x) {
    // Only the limit applies to such a record, exp(x * logRatio) stays in
    // [1, e^8], and its product with min is a normal float.
    if (r.flags == parameterFlagLogarithmic && x >= 0.0 && x <= 1.0 && r.logRatio >= 0.0 && r.logRatio <= 8.0 &&
        r.min >= 1e-30 && r.min <= 1e30) {
        const double y = expTimes(x * r.logRatio, r.min);
        if (roundsAlike(y)) return limitTo(static_cast<float>(y), r);
        return storedByTheRules(r, x);
    }
    if (r.flags & parameterFlagLogarithmic) return storedByTheRules(r, x);
    // Linear: one multiplication and one addition, then the limit.
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}
