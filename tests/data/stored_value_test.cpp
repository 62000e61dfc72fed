// The processor's stored value of a normalized value against the rules it
// stands for: the same float as parameterAdjustPlain of parameterMapToPlain,
// narrowed, for every float in [0, 1] and a large sample of doubles. Run
// with the library's own exp (glibc here, MinGW-w64's under Wine), so each
// platform's last-bit differences are covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "data/parameters.h"

namespace {

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

float byTheRules(const ParameterInData& r, double x) {
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, x)));
}

// Inputs i = 0 .. n-1 (x = input(i)) on several threads; the first few
// mismatches come back as their index.
template <typename Input>
std::vector<std::uint64_t> mismatches(const ParameterInData& r, std::uint64_t n, Input input) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::vector<std::uint64_t>> found(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (std::uint64_t i = t; i < n && found[t].size() < 5; i += threads) {
                const double x = input(i);
                if (bits(parameterStoredOfNormalized(r, x)) != bits(byTheRules(r, x))) found[t].push_back(i);
            }
        });
    }
    for (std::thread& th : pool) th.join();
    std::vector<std::uint64_t> all;
    for (const auto& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

std::uint64_t seedFromEnvironment() {
    if (const char* s = std::getenv("SWEEPCOMB_SEED")) return std::strtoull(s, nullptr, 0);
    return 20261224;
}

// Unoptimized and sanitizer builds, and builds whose tests run under an
// instruction-set emulator (qemu-user for aarch64: all floats would take some
// 10 CPU minutes there), take every 61st float: the arithmetic is the same,
// only slower.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(SWEEPCOMB_TESTS_EMULATED)
constexpr std::uint32_t floatStride = 1;
#else
constexpr std::uint32_t floatStride = 61;
#endif

}  // namespace

TEST(StoredValue, RateEqualsTheRulesForEveryFloatInZeroToOne) {
    const std::uint32_t one = bits(1.0f);
    const std::uint64_t n = one / floatStride + 1;
    const auto bad = mismatches(parameterInData[0], n, [&](std::uint64_t i) {
        const std::uint32_t b = std::min<std::uint64_t>(i * floatStride, one);
        return static_cast<double>(std::bit_cast<float>(b));
    });
    for (std::uint64_t i : bad) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(std::min<std::uint64_t>(i * floatStride, one)));
        ADD_FAILURE() << "normalized " << std::hexfloat << x << ": "
                      << parameterStoredOfNormalized(parameterInData[0], x) << " by the rules "
                      << byTheRules(parameterInData[0], x);
    }
}

TEST(StoredValue, EveryRecordEqualsTheRulesForRandomDoubles) {
    const std::uint64_t seed = seedFromEnvironment();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << seed);
    // Even inputs: uniform in [0, 1); odd: uniform bit patterns in [0, 1]
    // (most of them tiny). Drawn by counter (splitmix64), so each thread
    // makes its own.
    auto input = [seed](std::uint64_t i) {
        std::uint64_t u = seed + (i + 1) * 0x9E3779B97F4A7C15u;
        u = (u ^ (u >> 30)) * 0xBF58476D1CE4E5B9u;
        u = (u ^ (u >> 27)) * 0x94D049BB133111EBu;
        u = u ^ (u >> 31);
        if (i % 2 == 0) return static_cast<double>(u >> 11) * 0x1p-53;
        return std::bit_cast<double>(u % (std::bit_cast<std::uint64_t>(1.0) + 1));
    };
    const std::uint64_t n = floatStride == 1 ? (1u << 25) : (1u << 18);
    for (const ParameterInData& r : parameterInData) {
        SCOPED_TRACE(testing::Message() << "record index " << r.index);
        for (std::uint64_t i : mismatches(r, n, input)) {
            ADD_FAILURE() << "normalized " << std::hexfloat << input(i) << ": "
                          << parameterStoredOfNormalized(r, input(i)) << " by the rules " << byTheRules(r, input(i));
        }
    }
}

// Values a host should not send take the rules' own path: limited, or NaN.
TEST(StoredValue, OutsideZeroToOneAndNonFinite) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double xs[] = {-0.0, -1e-300, -0.5, 1.0000000000000002, 1.5, 1e300, inf, -inf, nan, 0x1p-1074};
    for (const ParameterInData& r : parameterInData) {
        for (double x : xs) {
            SCOPED_TRACE(testing::Message() << "record index " << r.index << ", normalized " << x);
            const float want = byTheRules(r, x);
            const float got = parameterStoredOfNormalized(r, x);
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(bits(got), bits(want));
            }
        }
    }
}
