// Random typed texts and random doubles: the text routines end, stay inside
// their buffers and always terminate. Built with ASan and UBSan, this also
// catches out-of-bounds reads and undefined float-to-integer conversions.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "controller_fixture.h"
#include "plugin/value_text.h"

namespace {

std::uint64_t seedFromEnvironment() {
    if (const char* s = std::getenv("SWEEPCOMB_SEED")) return std::strtoull(s, nullptr, 0);
    return 20261222;
}

// Units a number is made of, and some that are close to them.
char16_t randomUnit(std::mt19937_64& rng) {
    static const char16_t likely[] = u"0123456789-.+ e,";
    switch (rng() % 4) {
        case 0:
        case 1: return likely[rng() % (sizeof likely / sizeof likely[0] - 1)];
        case 2: return static_cast<char16_t>(rng() % 0x80);
        default: return static_cast<char16_t>(rng());  // surrogates and 0xFFFF included
    }
}

constexpr int guardUnits = 64;
constexpr char16_t guardUnit = 0xA5A5;

}  // namespace

TEST(ValueTextFuzz, TypedTextOfRandomUnits) {
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << seed);
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 20000; ++i) {
        std::vector<char16_t> text;
        const std::size_t length = rng() % 48;
        for (std::size_t k = 0; k < length; ++k) {
            text.push_back(randomUnit(rng));
            // Now and then a run of digits long enough to overflow, or to
            // underflow the scale of a fraction.
            if (i % 97 == 0 && k == length / 2) text.resize(text.size() + 400, u'9');
        }
        text.push_back(0);
        double out = std::numeric_limits<double>::signaling_NaN();
        TCharToD(text.data(), &out);
        ASSERT_FALSE(std::isnan(out)) << "not written, or NaN, for " << narrow(text.data(), text.size());
    }
}

TEST(ValueTextFuzz, TypedNumbersEndedByAStrangerWithoutTerminator) {
    // The block ends with the unit that ends the number (a '-' at the start
    // would be the sign): under ASan any read past it leaves the block.
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << seed);
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 20000; ++i) {
        std::vector<char16_t> text;
        if (rng() & 1) text.push_back(u'-');
        for (std::size_t k = rng() % 30; k > 0; --k) text.push_back(static_cast<char16_t>(u'0' + rng() % 10));
        if (rng() & 1) {
            text.push_back(u'.');
            for (std::size_t k = 1 + rng() % 30; k > 0; --k) text.push_back(static_cast<char16_t>(u'0' + rng() % 10));
        }
        char16_t stopper;
        do {
            stopper = randomUnit(rng);
        } while ((stopper >= u'0' && stopper <= u'9') || stopper == u'.' || (text.empty() && stopper == u'-'));
        text.push_back(stopper);
        std::unique_ptr<char16_t[]> block(new char16_t[text.size()]);
        std::copy(text.begin(), text.end(), block.get());
        double out = std::numeric_limits<double>::signaling_NaN();
        TCharToD(block.get(), &out);
        ASSERT_FALSE(std::isnan(out)) << narrow(text.data(), text.size());
    }
}

TEST(ValueTextFuzz, TextOfRandomDoubles) {
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << seed);
    std::mt19937_64 rng(seed);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  2147483647.0,
                                  2147483648.0,
                                  4294967296.0,
                                  0x1.0p53,
                                  1e22,
                                  1e23,
                                  9.999999999999999e122,
                                  1e123,
                                  1e124};
    for (int i = 0; i < 100000; ++i) {
        switch (i % 3) {
            case 0:  // any bit pattern: NaNs, subnormals, huge values
                values.push_back(std::bit_cast<double>(rng()));
                break;
            case 1:  // a spread of magnitudes either side of the digits that fit
                values.push_back(
                    std::ldexp(static_cast<double>(rng() >> 11) * 0x1.0p-53, static_cast<int>(rng() % 900) - 450) *
                    ((rng() & 1) ? -1.0 : 1.0));
                break;
            default:  // the range of the parameters' texts
                values.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 400001) - 200000) * 0.001);
                break;
        }
    }

    std::unique_ptr<char16_t[]> block(new char16_t[guardUnits + 128 + guardUnits]);
    char16_t* text = block.get() + guardUnits;
    for (double v : values) {
        std::fill(block.get(), block.get() + guardUnits + 128 + guardUnits, guardUnit);
        valueTextFormat(v, text);
        for (int k = 0; k < guardUnits; ++k) {
            ASSERT_EQ(block[k], guardUnit) << "written before the text for " << v;
            ASSERT_EQ(text[128 + k], guardUnit) << "written past 128 units for " << v;
        }
        const char16_t* end = std::find(text, text + 128, char16_t{0});
        ASSERT_NE(end, text + 128) << "no terminator for " << std::hexfloat << v;
        // Values below 1e15 are where digits are exact: only sign, digits and point.
        if (std::fabs(v) < 1e15) {
            for (const char16_t* u = text; u != end; ++u) {
                ASSERT_TRUE((*u >= u'0' && *u <= u'9') || *u == u'.' || *u == u'-')
                    << std::hexfloat << v << " gives " << narrow(text);
            }
        }
    }
}
