// Values as text and typed text as numbers: the worked tables, the edges of
// truncation and of the grammar, and a seeded round trip over all three
// parameters.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "controller_fixture.h"
#include "data/parameters.h"
#include "plugin/value_text.h"

using namespace vst3;

namespace {

// Checks both directions between numbers and the text a user sees or types. valueTextFormat writes
// a plain value with two decimals, cut off rather than rounded, and TCharToD reads a leading
// decimal number and ignores what follows. The controller adds the parameter's mapping on each
// side: normalized to plain before formatting, plain to normalized after reading. The TEST cases
// call the two routines directly, the TEST_F cases go through the controller, and the last one
// chains both directions on random values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string format(double plain) {
    String128 s;
    // Filling the buffer first means the terminator has to come from valueTextFormat and not from
    // memory that happened to be zero.
    std::fill(std::begin(s), std::end(s), char16_t{0xA5A5});
    valueTextFormat(plain, s);
    return narrow(s);
}

double read(const std::u16string& text) {
    // Starts at a number no table here expects, so a call that writes nothing fails the
    // comparison.
    double out = 12345.0;
    TCharToD(text.c_str(), &out);
    return out;
}

}  // namespace

TEST_F(ControllerTest, TextOfWorkedValues) {
    struct {
        ParamID id;
        double normalized;
        // Feedback 0.4999 maps to 0.4999 * 199.8 - 99.9 = -0.01998 and shows as -0.01. Amount
        // -1e200 maps to -1e202, which is finite but has too many digits for the buffer; rate 100
        // really overflows, since 0.01 * 2000^100 is beyond a double.
        const char* text;
    } cases[] = {
        {idRate, 0.0, "0.00"},
        {idRate, 0.5, "0.44"},
        {idRate, 0.6058715015092473, "1.00"},
        {idRate, 1.0, "19.99"},  // 19.999999999999996 truncated
        {idAmount, 0.0, "0.00"},
        {idAmount, 0.5, "50.00"},
        {idAmount, 1.0, "100.00"},
        {idFeedback, 0.0, "-99.90"},
        {idFeedback, 0.25, "-49.95"},
        {idFeedback, 0.4999, "-0.01"},
        {idFeedback, 0.5, "0.00"},
        {idFeedback, 1.0, "99.90"},
        // Far outside [0, 1]: the mapped value unlimited, then the safe texts.
        {idAmount, 1.5, "150.00"},
        {idRate, 100.0, "inf"},
        {idRate, kNaN, "nan"},
        {idAmount, -1e200, "-inf"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id << std::defaultfloat << " " << k.normalized);
        EXPECT_EQ(text(k.id, k.normalized), k.text);
    }
}

TEST(ValueText, TruncatesAfterBinaryRounding) {
    struct {
        double plain;
        // Digits are cut in binary arithmetic, so a decimal with no exact double can lose a
        // hundredth: 0.3 shows as 0.29. The sign follows a comparison with zero, not the sign bit:
        // -0.0 prints without it, while -5e-324 keeps it although its digits are all zero.
        const char* text;
    } cases[] = {
        {0.3, "0.29"},
        {0.7, "0.69"},
        {0.01, "0.00"},
        {0.44721359549995787, "0.44"},
        {1.0000000000000004, "1.00"},
        {-0.001, "-0.00"},
        {-0.0, "0.00"},
        {0.0, "0.00"},
        {-0.019980000000003884, "-0.01"},
        {5e-324, "0.00"},
        {-5e-324, "-0.00"},
        {1.0, "1.00"},
        {0.25, "0.24"},  // 0.25 / 0.1 leaves 0.04999999999999999
        {9.99, "9.99"},
        {10.0, "10.00"},
        {123456789.5, "123456789.50"},
    };
    for (const auto& k : cases) EXPECT_EQ(format(k.plain), k.text) << std::hexfloat << k.plain;
}

TEST(ValueText, NonFiniteAndHugeValuesGetShortTexts) {
    const double big = std::numeric_limits<double>::max();
    struct {
        double plain;
        const char* text;
    } cases[] = {
        {kNaN, "nan"},    {-kNaN, "nan"}, {kInf, "inf"},  {-kInf, "-inf"},
        {big, "inf"},     {-big, "-inf"}, {2e124, "inf"},  // 125 integer digits do not fit
        {-2e123, "-inf"},                                  // 124 do not fit after a sign
    };
    for (const auto& k : cases) EXPECT_EQ(format(k.plain), k.text) << k.plain;

    // The longest texts that fit use all 128 units, the terminator last.
    for (double plain : {9e123, -9e122}) {
        // Both texts have 127 characters plus the terminator: 124 integer digits, the point and
        // two decimals for 9e123; for -9e122 the sign takes the place of one digit.
        SCOPED_TRACE(plain);
        String128 s;
        valueTextFormat(plain, s);
        EXPECT_EQ(s[127], 0);
        std::string t = narrow(s);
        ASSERT_EQ(t.size(), 127u);
        EXPECT_EQ(t.substr(t.size() - 3, 1), ".");
    }
}

TEST(TypedText, ReadsSignedDecimalsAndStopsAtTheFirstStranger) {
    struct {
        std::u16string text;
        // A '-' is the one sign accepted, so +50 stops at once and gives 0.0, while a lone '-'
        // gives -0.0. The result is not always the double nearest to the text: 0.44 and -49.95 are
        // off by one step, and the table fixes those exact values.
        double number;
    } cases[] = {
        {u"1", 1.0},      {u"20", 20.0},    {u"0.44", 0.44000000000000006},
        {u"50.00", 50.0}, {u"12abc", 12.0}, {u"150", 150.0},
        {u"-50", -50.0},  {u"99.9", 99.9},  {u"-49.95", -49.949999999999996},
        {u"+50", 0.0},    {u" 50", 0.0},    {u"3.", 3.0},
        {u"3.x", 3.0},    {u".5", 0.5},     {u"-.5", -0.5},
        {u"1e3", 1.0},    {u"1,5", 1.0},    {u"1 000", 1.0},
        {u"1.2.3", 1.2},  {u"", 0.0},       {u"abc", 0.0},
        {u"-", -0.0},     {u"--1", -0.0},   {u"-x", -0.0},
        {u"\uFF11", 0.0},  // a full-width digit is not a digit
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(narrow(k.text.c_str()));
        EXPECT_SAME_DOUBLE(read(k.text), k.number);
    }
}

TEST(TypedText, NullPointersAreIgnored) {
    double out = 7.0;
    TCharToD(nullptr, &out);
    EXPECT_SAME_DOUBLE(out, 7.0);
    TCharToD(u"12", nullptr);  // nothing to write to, nothing happens
}

TEST(TypedText, ReadsNothingPastTheUnitThatEndsTheNumber) {
    // Each text sits at the very end of its own heap block with no terminator:
    // a read past the unit that ends the number leaves the block (ASan), and
    // a point is judged by the unit after it, so no text here ends in one.
    struct {
        std::u16string text;
        double number;
    } cases[] = {
        {u"12a", 12.0}, {u"3.x", 3.0}, {u"-x", -0.0}, {u"1e", 1.0}, {u"7.25+", 7.25}, {u"+", 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(narrow(k.text.c_str()));
        std::unique_ptr<char16_t[]> block(new char16_t[k.text.size()]);
        std::memcpy(block.get(), k.text.data(), k.text.size() * sizeof(char16_t));
        double out = 12345.0;
        TCharToD(block.get(), &out);
        EXPECT_SAME_DOUBLE(out, k.number);
    }
}

TEST_F(ControllerTest, TypedTextOfWorkedValues) {
    struct {
        ParamID id;
        const char16_t* text;
        // The number read goes through the mapping without a limit: 150 on amount becomes 1.5, and
        // 12abc becomes 12 / 100 = 0.12. Rate's text for normalized 0.5 is 0.44, which comes back
        // as ln(44) / ln(2000), about 0.4979: the cost of the cut digits.
        double normalized;
    } cases[] = {
        {idRate, u"1", 0.6058715015092473},
        {idRate, u"20", 1.0},
        {idRate, u"0.44", 0.49786057038103876},
        {idAmount, u"50.00", 0.5},
        {idAmount, u"12abc", 0.12},
        {idAmount, u"150", 1.5},  // not limited
        {idFeedback, u"-50", 0.24974974974974976},
        {idFeedback, u"99.9", 1.0},
        {idFeedback, u"-49.95", 0.25000000000000006},
        {idFeedback, u"+50", 0.5},
        {idFeedback, u" 50", 0.5},
        {idRate, u"0", -kInf},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(narrow(k.text));
        ParamValue out = 12345.0;
        // The interface takes a non-const pointer, but these are string literals, so the
        // controller must only read the text.
        ASSERT_EQ(ec->getParamValueByString(c, k.id, const_cast<TChar*>(k.text), &out), kResultOk);
        EXPECT_SAME_DOUBLE(out, k.normalized);
    }
    ParamValue out = 12345.0;
    ASSERT_EQ(ec->getParamValueByString(c, idRate, const_cast<TChar*>(u"-1"), &out), kResultOk);
    EXPECT_TRUE(std::isnan(out)) << "a negative rate maps to NaN, returned as computed";
}

TEST_F(ControllerTest, TextOperationsRefuseUnlistedIdsAndNullPointers) {
    String128 s;
    std::fill(std::begin(s), std::end(s), char16_t{0xA5A5});
    ParamValue out = 12345.0;
    TChar typed[] = u"50";
    // normalizedParamToPlain serves unlisted IDs as rate; the text operations refuse them and must
    // leave both outputs untouched.
    for (ParamID id : {idNone, 0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ec->getParamStringByValue(c, id, 0.5, s), kResultFalse);
        EXPECT_EQ(ec->getParamValueByString(c, id, typed, &out), kResultFalse);
    }
    for (char16_t u : s) ASSERT_EQ(u, 0xA5A5) << "text written";
    EXPECT_SAME_DOUBLE(out, 12345.0);

    EXPECT_EQ(ec->getParamStringByValue(c, idAmount, 0.5, nullptr), kInvalidArgument);
    EXPECT_EQ(ec->getParamValueByString(c, idAmount, nullptr, &out), kInvalidArgument);
    EXPECT_EQ(ec->getParamValueByString(c, idAmount, typed, nullptr), kInvalidArgument);
    EXPECT_SAME_DOUBLE(out, 12345.0);
}

// Text and back loses at most the truncated hundredth, and never rounds up.
TEST_F(ControllerTest, TextRoundTripStaysWithinTheTruncationStep) {
    std::uint64_t seed = 20261222;
    // Base 0 lets the variable hold decimal or 0x hexadecimal; the trace below prints the seed, so
    // a failing run can be repeated.
    if (const char* s = std::getenv("SWEEPCOMB_SEED")) seed = std::strtoull(s, nullptr, 0);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << seed);
    std::mt19937_64 rng(seed);
    constexpr double step = 0.01;
    constexpr double slack = 1e-9;  // rounding of the 64-bit arithmetic, far below a step

    for (ParamID id : {idRate, idAmount, idFeedback}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        for (int i = 0; i < 10000; ++i) {
            // Both ends are forced because the generator covers [0, 1): the top 53 bits times
            // 2^-53 never reach 1.0.
            double x = i == 0 ? 0.0 : i == 1 ? 1.0 : static_cast<double>(rng() >> 11) * 0x1.0p-53;
            double plain = ec->normalizedParamToPlain(c, id, x);
            String128 s;
            ASSERT_EQ(ec->getParamStringByValue(c, id, x, s), kResultOk);
            ParamValue back = 0;
            ASSERT_EQ(ec->getParamValueByString(c, id, s, &back), kResultOk);
            // Compares plain values, because on rate's logarithmic scale a hundredth is no fixed
            // distance in normalized terms.
            double shown = ec->normalizedParamToPlain(c, id, back);
            // Rate at normalized 0.0 uses up the whole step: plain 0.01 shows as 0.00, reads back
            // as minus infinity and maps to 0.
            ASSERT_LE(std::fabs(shown - plain), step + slack)
                << "normalized " << x << " plain " << plain << " text " << narrow(s);
            ASSERT_LE(std::fabs(shown), std::fabs(plain) + slack) << "rounded away from zero: " << narrow(s);
        }
    }
}
