// The stereo CLAP plug-in against the stereo VST 3 module from the same
// build: its port, its seven parameters (the module's ids, normalized
// values and texts, Bypass as the host's bypass), the same bits with events
// at their times, the module's state bytes, and its tail and status.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

#include "clap_abi/audio_ports.h"
#include "clap_fixture.h"
#include "clap_host/streams.h"
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "host/module_loader.h"
#include "host/plugin_instance.h"

using namespace claptest;
using namespace clap;
using reference::Stereo;
using reference::stereoPlainOf;
using reference::StereoVst3;

namespace {

// A control's CLAP id (its position) and the stereo VST 3 module's ID for it.
clap_id idOf(std::size_t k) { return static_cast<clap_id>(k); }
// k indexes the table unchecked, so it must stay below stereoParameterCount. Test code carries k
// around and turns it into one format's id only at the call.
vst3::ParamID vst3IdOf(std::size_t k) { return stereoParameterInfo[k].id; }

// Takes the array by reference, so a list with any other number of values does not compile. The
// result is exactly stereoStateSize bytes, which lets tests compare it whole with a saved state.
std::vector<std::uint8_t> stateOf(const float (&v)[stereoParameterCount]) {
    std::vector<std::uint8_t> b(stereoStateSize);
    stereoStateEncode(v, b.data());
    return b;
}

TEST(ClapStereo, HasOneStereoMainPortEachWayAsAnInPlacePair) {
    Stereo s;
    ASSERT_TRUE(s);
    const clap_plugin_t* p = s.instance->plugin();
    for (bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        ASSERT_EQ(s.instance->ports()->count(p, input), 1u);
        clap_audio_port_info_t info;
        // Filled with junk first, because several expected values are 0: a field the plug-in never
        // wrote would pass on zeroed memory.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(s.instance->ports()->get(p, 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        // The pair is named by port id, so 0 on the input side means output port 0, and the other
        // way round.
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_FALSE(s.instance->ports()->get(p, 1, input, &info));
    }
}

// ------------------------------------------------------------ parameters

class ClapStereoParams : public ::testing::Test, protected ParamTexts {
protected:
    // A failed ASSERT here keeps the test body from running on a missing instance. p and params
    // come from the ParamTexts base and must be set before a test uses them.
    void SetUp() override {
        ASSERT_TRUE(s);
        p = s.instance->plugin();
        params = s.instance->params();
    }
    Stereo s;
};

TEST_F(ClapStereoParams, TheModulesSevenWithItsIdsAndBypassForTheHost) {
    ASSERT_EQ(params->count(p), 7u);
    const char* names[7] = {"Rate", "Amount", "Feedback", "Spread", "Mix", "Output", "Bypass"};
    for (std::uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        clap_param_info_t info;
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(params->get_info(p, i, &info));
        EXPECT_EQ(info.id, i);
        const std::uint32_t bypass = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
        // The whole flag word is compared, so a stray extra flag fails too. Only the Bypass record
        // also carries the bypass and stepped flags; the other six are just automatable.
        EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE | (i == stereoParameterBypassRecord ? bypass : 0u));
        EXPECT_STREQ(info.name, names[i]);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        EXPECT_EQ(info.default_value, stereoParameterInfo[i].defaultNormalizedValue);
        // Compared as plain floats, not as normalized doubles: a last-place difference in the
        // normalized value is fine as long as it lands on the same float.
        EXPECT_EQ(stereoPlainOf(i, s.instance->value(info.id)),
                  static_cast<float>(stereoParameterInData[i].defaultValue));
    }
    clap_param_info_t info;
    EXPECT_FALSE(params->get_info(p, 7, &info));
    double v = 0;
    for (clap_id id : {clap_id{7}, clap_id{0x6840f1e0}, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->get_value(p, id, &v)) << id;  // past the seven, or the VST 3 module's IDs
    }
}

TEST_F(ClapStereoParams, TextsAreTheStereoControllersWithUnits) {
    std::string error;
    auto module = host::Module::load(SWEEPCOMB_STEREO_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    auto controller = host::Controller::create(module->factory(), dataStereoControllerCID.bytes, error);
    ASSERT_TRUE(controller) << error;
    // The controller's text has no unit, so each one is appended with its leading space. Bypass
    // has an empty entry, so its text must equal the controller's as it stands.
    const char* units[7] = {" Hz", " %", " %", " \u00B0", " %", " dB", ""};
    for (std::size_t k = 0; k < 7; ++k) {
        for (int i = 0; i <= 256; ++i) {
            // Steps of 1/256 are exact in a double, so both sides get the identical x, and i = 0
            // and i = 256 hit both ends of the range.
            const double x = i / 256.0;
            ASSERT_EQ(text(idOf(k), x), controller->text(vst3IdOf(k), x) + units[k]) << k << " " << x;
        }
    }
    // Fixed strings as well, since the grid above only shows that the two sides agree, not what
    // they say.
    EXPECT_EQ(text(stereoParameterIdBypass, 0.0), "Off");
    EXPECT_EQ(text(stereoParameterIdBypass, 1.0), "On");
    EXPECT_EQ(text(stereoParameterIdOutput, 0.0), "-24.00 dB");
}

TEST_F(ClapStereoParams, TypedTextWithTheStereoUnitsAndTheSwitchsWords) {
    // Each row holds an id, the typed text and the text its value must then show, with nullptr
    // where the reading must fail. Numbers out of range are limited, so "200" gives 180.00 and
    // "-30" gives -24.00 dB, while a longer word that merely starts with the unit, such as "dBFS",
    // is refused.
    expectTyped({
        {3, "90", "90.00 \u00B0"},
        {3, "45.5 \u00B0", "45.50 \u00B0"},
        {3, "200", "180.00 \u00B0"},
        {4, "35 %", "35.00 %"},
        {5, "-6 dB", "-6.00 dB"},
        {5, "+3 db", "3.00 dB"},
        {5, "-30", "-24.00 dB"},
        {6, "on", "On"},
        {6, " OFF ", "Off"},
        {6, "1", "On"},
        {6, "0.2", "Off"},
        {3, "90 deg", nullptr},
        {5, "-6 dBFS", nullptr},
        {6, "onn", nullptr},
        {6, "of", nullptr},
        {0, "2 Hz", "2.00 Hz"},
    });
    // text -> value -> text over a grid of every parameter.
    for (std::size_t k = 0; k < 7; ++k) {
        for (int i = 0; i <= 2000; ++i) {
            // The comparison starts from a text, not from x, because many values share one text: x
            // itself need not come back, but t1 must.
            const std::string t1 = text(idOf(k), i / 2000.0);
            ASSERT_EQ(text(idOf(k), read(idOf(k), t1.c_str())), t1) << k;
        }
    }
}

// ------------------------------------------------------------------ bits

struct Change {
    // Offset in samples from the start of the block, below the block's length.
    std::uint32_t time;
    // Position in the parameter table; idOf and vst3IdOf turn it into each side's id.
    std::size_t k;
    // Normalized value from 0 to 1; for Bypass exactly 0 or 1.
    double x;
};

// A few changes a block, at time 0 or anywhere, sorted by time; Bypass
// switches now and then, so that its crossfade runs both ways.
std::vector<Change> changesFor(std::mt19937& rng, std::uint32_t n, bool inside) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Change> c;
    // Zero to three changes, so some blocks run with no events at all.
    const std::uint32_t count = rng() % 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t pick = rng() % 4;
        // With inside set, a quarter of the changes fall on the last sample, a quarter on the
        // first and the rest anywhere, which favours the edges where an off-by-one would show. n
        // must be at least 1.
        const std::uint32_t t = !inside ? 0 : pick == 0 ? n - 1 : pick == 1 ? 0 : rng() % n;
        // About one change in nine is Bypass; the others pick from positions 0 to 5, the six
        // controls before it.
        const std::size_t k = rng() % 9 == 0 ? stereoParameterBypassRecord : rng() % 6;
        c.push_back({t, k, k == stereoParameterBypassRecord ? static_cast<double>(rng() % 2) : unit(rng)});
    }
    // Stable, so changes at the same time keep their drawn order and both plug-ins receive them
    // alike. The splitting loop in firstDifference relies on the ascending times.
    std::stable_sort(c.begin(), c.end(), [](const Change& a, const Change& b) { return a.time < b.time; });
    return c;
}

// Index of the first sample whose bits differ on either channel, or -1.
long firstDifference(std::uint32_t block, bool inPlace, bool inside, unsigned seed, double* energy) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double x0[stereoParameterCount];
    // Random start values, but Bypass off, so the comparison begins with the effect heard.
    for (std::size_t k = 0; k < stereoParameterCount; ++k) x0[k] = k == stereoParameterBypassRecord ? 0.0 : unit(rng);
    Stereo clap;
    clap.start(48000.0, block, x0, inPlace);
    StereoVst3 vst3;
    vst3.start(48000.0, static_cast<vst3::int32>(block), x0);
    // If either side failed to start, 0 is returned: anything but -1 makes the caller's check
    // fail.
    if (!clap || ::testing::Test::HasFatalFailure()) return 0;
#if defined(SWEEPCOMB_TESTS_EMULATED)
    const std::size_t length = std::max<std::size_t>(6000, 8u * block);
#else
    // At least eight blocks even at the largest size: 4096 gives 32768 samples, while 333 stays at
    // 24000.
    const std::size_t length = std::max<std::size_t>(24000, 8u * block);
#endif
    // The channels get signals from different seeds, so swapped or merged channels would show up
    // as a difference.
    const std::vector<float> input[2] = {testSignal(length, seed), testSignal(length, seed + 1)};
    std::vector<float> got[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> want[2] = {std::vector<float>(block), std::vector<float>(block)};
    clap_host::EventList events;
    for (std::size_t pos = 0; pos < length; pos += block) {
        // The last block may be short: 24000 samples in blocks of 333 end with one of 24.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, length - pos));
        // The first block has no changes, so it compares the start values alone.
        const std::vector<Change> changes = pos == 0 ? std::vector<Change>{} : changesFor(rng, n, inside);
        events.clear();
        for (const Change& c : changes) events.param(c.time, idOf(c.k), c.x);
        const float* x[2] = {&input[0][pos], &input[1][pos]};
        float* y[2] = {got[0].data(), got[1].data()};
        clap.blockChannels(x, y, n, events);
        // The VST 3 side: one block per stretch between change times.
        std::size_t next = 0;
        // With n = 64 and changes at 0, 20, 20 and 63 this runs blocks of 20, 43 and 1 samples.
        // Each pass first takes every change due at the current position, so the next one lies
        // later, end is greater than at and the loop moves on. Times out of order would break
        // that.
        for (std::uint32_t at = 0; at < n;) {
            host::ParameterChanges vc;
            while (next < changes.size() && changes[next].time == at) {
                // Always offset 0, because the block being built starts exactly at the change's
                // time.
                vc.add(vst3IdOf(changes[next].k)).add(0, changes[next].x);
                ++next;
            }
            const std::uint32_t end = next < changes.size() ? changes[next].time : n;
            const float* xs[2] = {x[0] + at, x[1] + at};
            float* ys[2] = {want[0].data() + at, want[1].data() + at};
            vst3.block(xs, ys, static_cast<vst3::int32>(end - at), vc);
            at = end;
        }
        for (int c = 0; c < 2; ++c) {
            for (std::uint32_t i = 0; i < n; ++i) {
                // Bits rather than values: +0 and -0 count as different, and a NaN equals one with
                // the same bits.
                if (bits(got[c][i]) != bits(want[c][i])) {
                    ADD_FAILURE() << "channel " << c << ": CLAP " << got[c][i] << ", VST 3 " << want[c][i];
                    return static_cast<long>(pos + i);
                }
                // An infinity or NaN that both sides share is left out, so it cannot spoil the
                // sum.
                if (std::isfinite(want[c][i]))
                    *energy += static_cast<double>(want[c][i]) * static_cast<double>(want[c][i]);
            }
        }
    }
    return -1;
}

// The tuple is block size, in-place buffers, and changes inside the block rather than at time 0.
class ClapStereoMatchesVst3 : public ::testing::TestWithParam<std::tuple<std::uint32_t, bool, bool>> {};

TEST_P(ClapStereoMatchesVst3, BitForBit) {
    const auto [block, inPlace, inside] = GetParam();
    const unsigned s = reference::seed(2311);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    double energy = 0.0;
    EXPECT_EQ(firstDifference(block, inPlace, inside, s, &energy), -1);
    // Two silent outputs would agree to the bit, so the summed squares of both channels must show
    // a real signal.
    EXPECT_GT(energy, 1.0) << "the comparison saw real output";
}

// Four sizes by two by two make 16 cases. At block size 1 every change falls on time 0 whichever
// way the last flag is set.
INSTANTIATE_TEST_SUITE_P(BlocksBuffersTimes, ClapStereoMatchesVst3,
                         ::testing::Combine(::testing::Values(1u, 64u, 333u, 4096u), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& p) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // for example 333_in_place_inside.
                             return std::to_string(std::get<0>(p.param)) +
                                    (std::get<1>(p.param) ? "_in_place" : "_separate") +
                                    (std::get<2>(p.param) ? "_inside" : "_at_0");
                         });

// ----------------------------------------------------------------- state

TEST(ClapStereoState, TheModulesBytesOneByteAtATime) {
    Stereo s;
    ASSERT_TRUE(s);
    const double x[stereoParameterCount] = {0.3, 0.8, 0.15, 1.0, 0.2, 0.9, 1.0};
    clap_host::EventList e;
    for (std::size_t k = 0; k < stereoParameterCount; ++k) e.param(0, idOf(k), x[k]);
    s.instance->flush(e.list());
    StereoVst3 vst3;
    vst3.start(48000.0, 64, x);
    for (std::uint64_t chunk : {0u, 1u, 17u}) EXPECT_EQ(s.instance->save(chunk), vst3.state()) << chunk;
    // Loaded one byte at a time, limited to the ranges, a rescan asked for.
    const float loaded[stereoParameterCount] = {2.5f, 40.0f, -30.0f, 500.0f, 35.0f, -6.0f, 0.7f};
    ASSERT_TRUE(s.instance->load(stateOf(loaded), 1));
    // Spread drops from 500 to its maximum of 180, and Bypass at 0.7 comes back as a full 1; the
    // other five are in range and return unchanged.
    const float limited[stereoParameterCount] = {2.5f, 40.0f, -30.0f, 180.0f, 35.0f, -6.0f, 1.0f};
    EXPECT_EQ(s.instance->save(), stateOf(limited));
    // Exactly one: the flush and the saves before the load must not ask for a rescan.
    EXPECT_EQ(s.host.rescans.load(), 1);
}

TEST(ClapStereoState, RefusesWhatIsNotItsStateAndChangesNothing) {
    const float values[stereoParameterCount] = {3.0f, 20.0f, 10.0f, 45.0f, 60.0f, -3.0f, 0.0f};
    const std::vector<std::uint8_t> good = stateOf(values);
    // A copy of the good state with a single byte replaced, so each such row is wrong in one place
    // only.
    auto with = [&](std::size_t at, std::uint8_t byte) {
        std::vector<std::uint8_t> b = good;
        b[at] = byte;
        return b;
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    float nan[stereoParameterCount];
    std::copy(std::begin(values), std::end(values), nan);
    nan[4] = std::nanf("");
    const std::vector<std::uint8_t> mono(12, 0);
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Number of bytes delivered before the read fails; -1 means no failure.
        std::int64_t failAt;
    } rows[] = {
        {"empty", {}, -1},
        {"the mono plug-in's 12 bytes", mono, -1},
        {"35 bytes", {good.begin(), good.end() - 1}, -1},
        {"37 bytes", longer, -1},
        {"another tag", with(0, 'X'), -1},
        {"version 2", with(4, 2), -1},
        {"a NaN Mix", stateOf(nan), -1},
        {"a read error after 20 bytes", good, 20},
    };
    Stereo s;
    ASSERT_TRUE(s);
    // Differs from the good state in every value, so a refused load that was applied even partly
    // would show in the next save.
    const float before[stereoParameterCount] = {7.0f, 70.0f, -70.0f, 10.0f, 90.0f, 6.0f, 1.0f};
    ASSERT_TRUE(s.instance->load(stateOf(before)));
    // Counted after the load above, which asks for a rescan itself.
    const int rescans = s.host.rescans.load();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clap_host::InStream in(r.bytes, 5, r.failAt);
        EXPECT_FALSE(s.instance->state()->load(s.instance->plugin(), in.stream()));
        EXPECT_EQ(s.instance->save(), stateOf(before));
    }
    EXPECT_EQ(s.host.rescans.load(), rescans);
}

// A load while running reaches the engine at the next block, as the VST 3
// module's does; bypass and all.
TEST(ClapStereoState, ALoadWhileProcessingTakesEffectAtTheNextBlock) {
    // Bypass starts off and the loaded state turns it on, so the switch happens while sound is
    // running.
    const double x0[stereoParameterCount] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0};
    Stereo s;
    s.start(48000.0, 128, x0);
    StereoVst3 vst3;
    vst3.start(48000.0, 128, x0);
    const std::vector<float> input = testSignal(128 * 30, 9);
    std::vector<float> got[2] = {std::vector<float>(128), std::vector<float>(128)};
    std::vector<float> want[2] = {std::vector<float>(128), std::vector<float>(128)};
    const float loaded[stereoParameterCount] = {6.0f, 90.0f, 85.0f, 180.0f, 20.0f, -12.0f, 1.0f};
    for (int b = 0; b < 30; ++b) {
        if (b == 10) {
            // Both sides take the same bytes between the same two blocks, after ten blocks have
            // filled the engines with signal.
            ASSERT_TRUE(s.instance->load(stateOf(loaded), 1));
            ASSERT_TRUE(vst3.setState(stateOf(loaded)));
        }
        const float* x[2] = {&input[128 * b], &input[128 * b]};
        float* y[2] = {got[0].data(), got[1].data()};
        float* w[2] = {want[0].data(), want[1].data()};
        host::ParameterChanges none;
        s.blockChannels(x, y, 128, clap_host::EventList{});
        vst3.block(x, w, 128, none);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i) ASSERT_EQ(bits(got[c][i]), bits(want[c][i])) << b << " " << c << " " << i;
    }
    EXPECT_EQ(s.instance->save(), vst3.state());
}

// -------------------------------------------------- tail, status, buffers

// The tail is the stereo module's, bypassed or not; the status says
// "continue" while there is input, "tail" while the ring dies away under
// the bypass, "sleep" once the tail has passed.
TEST(ClapStereoLife, ABypassedPluginReportsItsTailAndRingsOutUnderIt) {
    // High feedback and a low sample rate give a tail that is long in blocks yet quick to run:
    // over 2000 samples needs at least eight blocks of 256.
    const double x0[stereoParameterCount] = {0.5, 0.5, 0.98, 0.5, 0.5, 0.5, 0.0};
    Stereo s;
    s.start(8000.0, 256, x0);
    StereoVst3 vst3;
    vst3.start(8000.0, 256, x0);
    const std::uint32_t tail = s.instance->tail()->get(s.instance->plugin());
    EXPECT_EQ(tail, vst3.tailSamples());
    EXPECT_GT(tail, 2000u);
    std::vector<float> in(256), l(256), r(256);
    // Both channels read the one buffer, so refilling it below changes the input of both.
    const float* x[2] = {in.data(), in.data()};
    float* y[2] = {l.data(), r.data()};
    for (int i = 0; i < 256; ++i) in[i] = i % 16 < 8 ? 0.5f : -0.5f;
    EXPECT_EQ(s.blockChannels(x, y, 256, clap_host::EventList{}), CLAP_PROCESS_CONTINUE);
    clap_host::EventList bypass;
    bypass.param(0, stereoParameterIdBypass, 1.0);
    std::fill(in.begin(), in.end(), 0.0f);
    EXPECT_EQ(s.blockChannels(x, y, 256, bypass), CLAP_PROCESS_TAIL);
    EXPECT_EQ(s.instance->tail()->get(s.instance->plugin()), tail);
    // Counts silent input samples, beginning with the block just run.
    std::uint64_t quiet = 256;
    std::int32_t status = CLAP_PROCESS_TAIL;
    // The limit of four tails ends the loop if the plug-in never sleeps; the status check after it
    // then fails.
    while (status == CLAP_PROCESS_TAIL && quiet < 4u * tail) {
        status = s.blockChannels(x, y, 256, clap_host::EventList{});
        quiet += 256;
    }
    EXPECT_EQ(status, CLAP_PROCESS_SLEEP);
    EXPECT_GE(quiet, tail);
    // Sleep may come less than two blocks after the tail. For a tail of 2100, quiet may end at
    // 2304 or 2560.
    EXPECT_LT(quiet, tail + 512u);
}

// Without both channels of each main port the changes still land, every
// output channel there is gets silence, and the status says the block failed.
TEST(ClapStereoLife, MissingChannelsGiveSilenceAndAnError) {
    Stereo s;
    s.start(48000.0, 64);
    const clap_plugin_t* p = s.instance->plugin();
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ins, outs;
        bool nullRight;
    } cases[] = {
        {"a mono input port", {1}, {2}, false},
        {"a mono output port", {2}, {1}, false},
        {"a null right input", {2}, {2}, true},
    };
    // Rises by 0.2 per case, so a Mix value left over from the case before cannot pass.
    double x = 0.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clap_host::Buffers buffers(c.ins, c.outs, 64);
        if (c.nullRight) buffers.inputPointers[0][1] = nullptr;
        // Preset to 3, so the zeros checked below must have been written by the plug-in.
        for (float* ch : buffers.outputPointers[0]) std::fill(ch, ch + 64, 3.0f);
        clap_host::EventList e;
        e.param(10, stereoParameterIdMix, x);
        EXPECT_EQ(p->process(p, &buffers.block(64, e.list())), CLAP_PROCESS_ERROR);
        EXPECT_EQ(stereoPlainOf(4, s.instance->value(stereoParameterIdMix)), stereoPlainOf(4, x));
        for (float* ch : buffers.outputPointers[0])
            for (int i = 0; i < 64; ++i) ASSERT_EQ(ch[i], 0.0f);
        x += 0.2;
    }
    // Both channels there, the left one silent: its bit of the mask says so.
    clap_host::Buffers buffers({2}, {2}, 64);
    for (int i = 0; i < 64; ++i) buffers.in(0, 1)[i] = i % 2 ? 0.25f : -0.25f;
    EXPECT_EQ(p->process(p, &buffers.block(64)), CLAP_PROCESS_CONTINUE);
    // Bit 0 stands for the left channel and bit 1 for the right, so the value 1 also demands that
    // the right one is not marked constant.
    EXPECT_EQ(buffers.outputs[0].constant_mask, 1u);
}

}  // namespace
