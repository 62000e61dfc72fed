// The parameter table and its four rules against their worked values, as
// bit patterns of the doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "data/parameters.h"

namespace {

// Checks the constant parameter records and the functions that work on them: finding a record by
// ID, mapping between normalized and plain values, and limiting a plain value. Doubles are
// compared as the integers from `bits`, so a change in the last bit fails and 0.0 differs from
// -0.0. The mapping tests expect results outside the range because limiting is a separate step,
// which the last two tests cover.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Hexfloat shows the last bits when a comparison fails. The arguments are evaluated a second time
// for that message, so they must have no side effects.
#define EXPECT_SAME_DOUBLE(actual, expected) \
    EXPECT_EQ(bits(actual), bits(expected))  \
        << "got " << std::hexfloat << (actual) << " want " << (expected) << std::defaultfloat

// These names rely on the order of the table; reordering it would run the tests on the wrong
// records.
const ParameterInData& rate = parameterInData[0];
const ParameterInData& amount = parameterInData[1];
const ParameterInData& feedback = parameterInData[2];

}  // namespace

TEST(ParameterTable, RecordsAsTheHostSeesThem) {
    struct {
        vst3::ParamID id;
        std::u16string title;
        std::u16string units;
        double defaultNormalized;
    } want[3] = {
        {0x6840f1e0, u"Rate", u"Hz", 0.6058715015092473},
        {0x38f50098, u"Amount", u"%", 0.5},
        {0x3f974705, u"Feedback", u"%", 0.5},
    };
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const vst3::ParameterInfo& info = parameterInfo[p];
        EXPECT_EQ(info.id, want[p].id);
        EXPECT_EQ(std::u16string(info.title), want[p].title);
        EXPECT_EQ(std::u16string(info.shortTitle), want[p].title);
        EXPECT_EQ(std::u16string(info.units), want[p].units);
        for (auto* text : {info.title, info.shortTitle, info.units}) {
            // The rest of each 128-unit text must be zero. The controller hands whole records to
            // the host, so leftovers behind a terminator would reach it too.
            for (std::size_t i = std::char_traits<char16_t>::length(text); i < 128; ++i) ASSERT_EQ(text[i], 0);
        }
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, vst3::ParameterInfo::kCanAutomate);
        EXPECT_SAME_DOUBLE(info.defaultNormalizedValue, want[p].defaultNormalized);
        // Not a setting of its own: the mapping of the record's default.
        const ParameterInData& r = parameterInData[parameterInfoToDataIndex[p]];
        EXPECT_SAME_DOUBLE(info.defaultNormalizedValue, parameterMapToNormalized(r, r.defaultValue));
        // The default must already lie inside the range, or limiting would change it.
        EXPECT_SAME_DOUBLE(parameterAdjustPlain(r, r.defaultValue), r.defaultValue);
    }
    // logRatio is stored in the record, ln(20 / 0.01) or about 7.601 for rate, so a change to min
    // or max has to change it as well.
    EXPECT_SAME_DOUBLE(rate.logRatio, std::log(rate.max / rate.min));
}

TEST(ParameterTable, PositionOfId) {
    EXPECT_EQ(parameterPositionOfId(0x6840f1e0), 0);
    EXPECT_EQ(parameterPositionOfId(0x38f50098), 1);
    EXPECT_EQ(parameterPositionOfId(0x3f974705), 2);
    // 0x6840f1e1 is rate's ID plus one, a near miss that must not match.
    for (vst3::ParamID id : {0u, 1u, 0x6840f1e1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(parameterPositionOfId(id), -1) << id;
        EXPECT_EQ(parameterRecordOfId(id), -1) << id;
    }
}

TEST(ParameterRules, MapToPlainWorkedValues) {
    struct {
        const ParameterInData* r;
        double normalized;
        // Rate 0.5 is 0.01 * 2000^0.5 = 0.447, and feedback 0.75 is 0.75 * 199.8 - 99.9 = 49.95.
        // Amount 1.5 gives 150, as the mapping does not limit.
        double plain;
    } cases[] = {
        {&rate, 0.0, 0.01},
        {&rate, 0.5, 0.44721359549995787},
        {&rate, 0.6058715015092473, 1.0000000000000004},
        {&rate, 1.0, 19.999999999999996},
        {&amount, 0.25, 25.0},
        {&amount, 1.5, 150.0},
        {&feedback, 0.25, -49.95},
        {&feedback, 0.5, 0.0},
        {&feedback, 0.75, 49.95000000000002},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.normalized);
        EXPECT_SAME_DOUBLE(parameterMapToPlain(*c.r, c.normalized), c.plain);
    }
}

TEST(ParameterRules, MapToNormalizedWorkedValues) {
    EXPECT_SAME_DOUBLE(parameterMapToNormalized(rate, 1.0), 0.6058715015092473);
    EXPECT_SAME_DOUBLE(parameterMapToNormalized(rate, 20.0), 1.0);
    EXPECT_SAME_DOUBLE(parameterMapToNormalized(feedback, -50.0), 0.24974974974974976);
    EXPECT_SAME_DOUBLE(parameterMapToNormalized(rate, 0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(parameterMapToNormalized(rate, -1.0)));
}

TEST(ParameterRules, AdjustLimitsToTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const ParameterInData* r;
        double in;
        // Values inside the range pass bit for bit: 19.999999999999996 is not pulled up to 20.
        double out;
    } cases[] = {
        {&rate, 19.999999999999996, 19.999999999999996},
        {&rate, 100.0, 20.0},
        {&rate, inf, 20.0},
        {&rate, 0.0, 0.01},
        {&amount, 150.0, 100.0},
        {&amount, -inf, 0.0},
        {&amount, -0.5, 0.0},
        {&feedback, -200.0, -99.9},
        {&feedback, 0.0, 0.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_SAME_DOUBLE(parameterAdjustPlain(*c.r, c.in), c.out);
    }
}

TEST(ParameterRules, TwoStateAndIntegerRulesComeBeforeTheLimit) {
    // The range of -10 to 10 leaves room for the rounded values, yet is narrow enough for 1e12 to
    // show the limit at work after the integer rule.
    auto record = [](std::uint32_t flags) {
        return ParameterInData{
            .index = 0, .min = -10.0, .max = 10.0, .defaultValue = 0.0, .flags = flags, .logRatio = 0.0};
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        std::uint32_t flags;
        double in;
        // Halves round away from zero: 2.5 gives 3, -2.5 gives -3. Two-state records give 1 from
        // 0.5 upward and 0 otherwise, NaN included, since a comparison with NaN is false. With
        // both kinds of flag, 2.5 gives 1 where the integer rule alone would give 3.
        double out;
    } cases[] = {
        {parameterFlagInteger, 2.5, 3.0},
        {parameterFlagInteger, -2.5, -3.0},
        {parameterFlagInteger, 2.49, 2.0},
        {parameterFlagInteger, 1e12, 10.0},  // saturates before the limit, never an undefined conversion
        {parameterFlagInteger, -1e12, -10.0},
        {parameterFlagTwoStateA, 0.49, 0.0},
        {parameterFlagTwoStateA, 0.5, 1.0},
        {parameterFlagTwoStateB, 0.5, 1.0},
        {parameterFlagTwoStateA | parameterFlagTwoStateB, 7.0, 1.0},
        {parameterFlagTwoStateB, nan, 0.0},
        {parameterFlagTwoStateA | parameterFlagInteger, 2.5, 1.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " value " << c.in);
        EXPECT_SAME_DOUBLE(parameterAdjustPlain(record(c.flags), c.in), c.out);
    }
    // Unlike the two-state rule, the integer rule lets NaN through.
    EXPECT_TRUE(std::isnan(parameterAdjustPlain(record(parameterFlagInteger), nan)));
}
