// The CLAP plug-in gives the VST 3 module's bits: the same start values, the
// same changes. Events at time 0 match changes at offset 0 in the same
// blocks; events inside a block match a VST 3 render whose blocks are split
// at the events' times, each part starting with its changes at offset 0.
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "clap_fixture.h"

using namespace claptest;

namespace {

struct Change {
    std::uint32_t time;
    std::uint32_t k;
    double x;
};

struct Case {
    double rate;
    std::uint32_t block;
    bool inPlace;
    bool inside;  // events anywhere in the block, not only at time 0
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.rate << " Hz, blocks of " << c.block << (c.inside ? ", changes inside" : ", changes at 0");
}

// Each block gets a few changes: at time 0 only, or anywhere in the block
// with the last sample and repeated times among them. Sorted by time, as a
// host sends them.
std::vector<Change> changesFor(std::mt19937& rng, std::uint32_t n, bool inside) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Change> c;
    const std::uint32_t count = rng() % 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t t = 0;
        if (inside) {
            const std::uint32_t pick = rng() % 4;
            t = pick == 0 ? n - 1 : pick == 1 ? 0 : rng() % n;
        }
        // Now and then a value beyond the range, which lands on its end.
        const double x = rng() % 17 == 0 ? unit(rng) * 3.0 - 1.0 : unit(rng);
        c.push_back({t, static_cast<std::uint32_t>(rng() % parameterCount), x});
    }
    std::stable_sort(c.begin(), c.end(), [](const Change& a, const Change& b) { return a.time < b.time; });
    return c;
}

// Index of the first sample whose bits differ, or -1.
long firstDifference(const Case& r, const std::vector<float>& input, unsigned s, double* energy) {
    std::mt19937 rng(s);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double x0[parameterCount];
    for (double& x : x0) x = unit(rng);
    Mono clap;
    clap.start(r.rate, r.block, x0, r.inPlace);
    Vst3 vst3;
    vst3.start(r.rate, static_cast<vst3::int32>(r.block), x0);
    if (!clap || ::testing::Test::HasFatalFailure()) return 0;

    std::vector<float> got(r.block), want(r.block);
    clap_host::EventList events;
    for (std::size_t pos = 0; pos < input.size(); pos += r.block) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(r.block, input.size() - pos));
        const std::vector<Change> changes = pos == 0 ? std::vector<Change>{} : changesFor(rng, n, r.inside);
        events.clear();
        for (const Change& c : changes) events.param(c.time, c.k, c.x);
        clap.block(&input[pos], got.data(), n, events);

        // The VST 3 side: one block per stretch between change times.
        std::size_t next = 0;
        for (std::uint32_t at = 0; at < n;) {
            host::ParameterChanges vc;
            while (next < changes.size() && changes[next].time == at) {
                vc.add(reference::idOf(changes[next].k)).add(0, changes[next].x);
                ++next;
            }
            const std::uint32_t end = next < changes.size() ? changes[next].time : n;
            vst3.block(&input[pos + at], &want[at], static_cast<vst3::int32>(end - at), vc);
            at = end;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            if (bits(got[i]) != bits(want[i])) {
                ADD_FAILURE() << "CLAP " << got[i] << ", VST 3 " << want[i];
                return static_cast<long>(pos + i);
            }
            if (std::isfinite(want[i])) *energy += static_cast<double>(want[i]) * static_cast<double>(want[i]);
        }
    }
    return -1;
}

class ClapMatchesVst3 : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(ClapMatchesVst3, BitForBit) {
    Case r = std::get<0>(GetParam());
    r.inPlace = std::get<1>(GetParam());
    const unsigned s = reference::seed(2207);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
#if defined(SWEEPCOMB_TESTS_EMULATED)
    const std::size_t least = 6000;
#else
    const std::size_t least = 24000;
#endif
    const std::size_t n = std::max<std::size_t>(least, 8u * r.block);
    double energy = 0.0;
    EXPECT_EQ(firstDifference(r, testSignal(n, s), s, &energy), -1);
    EXPECT_GT(energy, 1.0) << "the comparison saw real output";
}

std::string nameOf(const ::testing::TestParamInfo<std::tuple<Case, bool>>& p) {
    const Case& r = std::get<0>(p.param);
    return std::to_string(static_cast<int>(r.rate)) + "Hz_" + std::to_string(r.block) +
           (r.inside ? "_inside" : "_at_0") + (std::get<1>(p.param) ? "_in_place" : "_separate");
}

// Blocks of 1 to 4096 samples at 8 to 192 kHz.
INSTANTIATE_TEST_SUITE_P(
    ChangesAtZero, ClapMatchesVst3,
    ::testing::Combine(::testing::Values(Case{8000.0, 1, false, false}, Case{44100.0, 32, false, false},
                                         Case{48000.0, 256, false, false}, Case{192000.0, 4096, false, false}),
                       ::testing::Bool()),
    nameOf);
INSTANTIATE_TEST_SUITE_P(
    ChangesInside, ClapMatchesVst3,
    ::testing::Combine(::testing::Values(Case{8000.0, 2, false, true}, Case{44100.0, 64, false, true},
                                         Case{96000.0, 333, false, true}, Case{192000.0, 4096, false, true}),
                       ::testing::Bool()),
    nameOf);

// The host's NaN and infinity last their part of the block on both sides.
TEST(ClapMatchesVst3Input, NanAndInfinityLastOnlyTheirPart) {
    const unsigned s = reference::seed(2207);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::vector<float> input = testSignal(8192, s);
    input[2100] = std::nanf("");
    input[2303] = INFINITY;
    input[5000] = -INFINITY;
    double energy = 0.0;
    EXPECT_EQ(firstDifference({48000.0, 256, false, true}, input, s, &energy), -1);
    EXPECT_GT(energy, 1.0);
}

}  // namespace
