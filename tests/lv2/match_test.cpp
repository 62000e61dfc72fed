// The three formats give the same bits: the LV2 plug-in, the CLAP plug-in
// and the VST 3 module, with the same start values, the same changes once
// per block (a control set before run(), an event at time 0, a point at
// offset 0), the same handling of NaN and infinite input; and the LV2 end to
// end through Debian's lv2apply.
#include <sndfile.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>

#include "lv2_fixture.h"
#include "tests/common/clap_driver.h"

using namespace lv2test;

namespace {

unsigned seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 1402u;
}

// Runs the three formats over `input` in blocks of `block`: the start values
// from x0, then in each later block each parameter changes with chance
// 1/every. Returns the index of the first sample whose bits differ, or -1.
struct Run {
    double rate;
    std::uint32_t block;
    bool inPlace;
    unsigned every;
};

long firstDifference(const Run& r, const std::vector<float>& input, unsigned s, double* energy) {
    std::mt19937 rng(s);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double x0[parameterCount];
    Lv2 lv2(r.rate);
    EXPECT_TRUE(lv2);
    if (!lv2) return 0;
    for (std::size_t k = 0; k < parameterCount; ++k) {
        x0[k] = unit(rng);
        lv2.controls[k] = plainOf(k, x0[k]);
    }
    Vst3 vst3;
    vst3.start(r.rate, static_cast<vst3::int32>(r.block), x0);
    reference::Mono clap;
    clap.start(r.rate, r.block, x0, r.inPlace);

    std::vector<float> in(r.block), out(r.block), want(r.block), clapOut(r.block);
    lv2.connectControls();
    lv2.connect(lv2PortInput, in.data());
    lv2.connect(lv2PortOutput, r.inPlace ? in.data() : out.data());
    const float* got = r.inPlace ? in.data() : out.data();
    lv2.activate();
    for (std::size_t pos = 0; pos < input.size(); pos += r.block) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(r.block, input.size() - pos));
        host::ParameterChanges changes;
        clap_host::EventList events;
        // The first block plays the start values.
        for (std::size_t k = 0; k < parameterCount && pos > 0; ++k) {
            if (rng() % r.every != 0) continue;
            const double x = unit(rng);
            changes.add(idOf(k)).add(0, x);
            events.param(0, static_cast<clap::clap_id>(k), x);
            lv2.controls[k] = plainOf(k, x);
        }
        std::copy_n(&input[pos], n, in.begin());
        lv2.run(n);
        vst3.block(&input[pos], want.data(), static_cast<vst3::int32>(n), changes);
        clap.block(&input[pos], clapOut.data(), n, events);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (std::bit_cast<std::uint32_t>(got[i]) != std::bit_cast<std::uint32_t>(want[i]) ||
                std::bit_cast<std::uint32_t>(clapOut[i]) != std::bit_cast<std::uint32_t>(want[i])) {
                ADD_FAILURE() << "LV2 " << got[i] << ", CLAP " << clapOut[i] << ", VST 3 " << want[i];
                return static_cast<long>(pos + i);
            }
            if (std::isfinite(want[i])) *energy += static_cast<double>(want[i]) * static_cast<double>(want[i]);
        }
    }
    return -1;
}

class ThreeFormatsMatch : public ::testing::TestWithParam<std::tuple<double, std::uint32_t, bool>> {};

TEST_P(ThreeFormatsMatch, BitForBitWithChangesOncePerBlock) {
    const auto [rate, block, inPlace] = GetParam();
    const unsigned s = seed();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    // Enough blocks for changes to land at large blocks; changes at 1-sample
    // blocks every few dozen samples, so the smoothers get somewhere.
    const std::size_t n = std::max<std::size_t>(24000, 12u * block);
    const unsigned every = block == 1 ? 97 : 3;
    double energy = 0.0;
    EXPECT_EQ(firstDifference({rate, block, inPlace, every}, testSignal(n, s), s, &energy), -1);
    EXPECT_GT(energy, 1.0) << "the comparison saw real output";
}

INSTANTIATE_TEST_SUITE_P(RatesBlocksBuffers, ThreeFormatsMatch,
                         ::testing::Combine(::testing::Values(44100.0, 48000.0),
                                            ::testing::Values(1u, 32u, 256u, 4096u), ::testing::Bool()),
                         [](const auto& p) {
                             return std::to_string(static_cast<int>(std::get<0>(p.param))) + "Hz_" +
                                    std::to_string(std::get<1>(p.param)) +
                                    (std::get<2>(p.param) ? "_in_place" : "_separate");
                         });

TEST(ThreeFormatsMatchInput, NanAndInfinityLastOnlyTheirBlockInEveryFormat) {
    const unsigned s = seed();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::vector<float> input = testSignal(8192, s);
    input[2100] = std::nanf("");
    input[2303] = INFINITY;  // last sample of a 256-sample block
    input[5000] = -INFINITY;
    double energy = 0.0;
    EXPECT_EQ(firstDifference({48000.0, 256, false, 4}, input, s, &energy), -1);
    EXPECT_GT(energy, 1.0);
}

// ------------------------------------------------------------- lv2apply

bool writeWav(const std::string& path, const std::vector<float>& x, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return false;
    const bool ok =
        sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size())) == static_cast<sf_count_t>(x.size());
    return sf_close(f) == 0 && ok;
}

std::vector<float> readWav(const std::string& path, SF_INFO* info) {
    *info = SF_INFO{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, info);
    if (f == nullptr) return {};
    std::vector<float> x(static_cast<std::size_t>(info->frames * info->channels));
    sf_readf_float(f, x.data(), info->frames);
    sf_close(f);
    return x;
}

// lv2apply sets the controls before activate() and runs one frame per run().
TEST(Lv2Apply, GivesTheVst3ModulesBitsAtOneSampleBlocks) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "lv2apply, built without sanitizers, cannot load this build's instrumented module";
#endif
    World& w = World::get();  // LV2_PATH holds the bundle
    ASSERT_NE(w.plugin, nullptr);
    const std::string in = w.dir + "/in.wav", out = w.dir + "/out.wav", err = w.dir + "/stderr.txt";
    struct Remove {
        std::vector<std::string> files;
        ~Remove() {
            for (const std::string& f : files) std::remove(f.c_str());
        }
    } remove{{in, out, err}};
    const std::vector<float> input = testSignal(20000, seed());
    ASSERT_TRUE(writeWav(in, input, 44100));
    const std::string command = "lv2apply -i '" + in + "' -o '" + out + "' -c rate 5 -c amount 80 -c feedback 60 " +
                                dataLv2PluginUri + " 2>'" + err + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    SF_INFO info;
    std::vector<float> got = readWav(out, &info);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(got.size(), input.size());
    std::ifstream errors(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");

    // The same settings as normalized values that land on 5, 80 and 60.
    const float plain[parameterCount] = {5.0f, 80.0f, 60.0f};
    double x0[parameterCount];
    for (std::size_t k = 0; k < parameterCount; ++k) {
        x0[k] = parameterMapToNormalized(parameterInData[k], plain[k]);
        ASSERT_EQ(plainOf(k, x0[k]), plain[k]);
    }
    Vst3 vst3;
    vst3.start(44100.0, 1, x0);
    host::ParameterChanges none;
    for (std::size_t i = 0; i < input.size(); ++i) {
        float want = 0.0f;
        vst3.block(&input[i], &want, 1, none);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want)) << "sample " << i;
    }
}

}  // namespace
