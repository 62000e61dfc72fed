// The stereo LV2 plug-in in the same bundle: its description as lilv reads
// it (ports, the "enabled" switch, the stereo port groups, the presets), the
// stereo VST 3 module's bits (and the stereo CLAP plug-in's: the three
// formats) with changes once per block, what it does
// without its buffers, and end to end through Debian's lv2apply.
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <tuple>

#include "lv2/ports.h"
#include "stereo_fixture.h"
#include "tests/common/clap_driver.h"

using namespace lv2test;

namespace {

// Unset gives 2323, and text that doesn't start with a number gives 0. StereoThreeFormatsMatch
// prints the value in its trace, so a failing run can be repeated by setting the variable.
unsigned seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 2323u;
}

// Null becomes "(none)", so an absent property compares like any other text and no null pointer
// reaches std::string.
std::string text(const LilvNode* n) { return n == nullptr ? "(none)" : lilv_node_as_string(n); }

// The one value of a port's property, as text.
std::string portValue(const LilvPort* port, const char* property) {
    World& w = World::get();
    LilvNode* p = w.uri(property);
    LilvNodes* v = lilv_port_get_value(stereoPlugin(), port, p);
    // The text is copied out here because the node belongs to the collection, which is freed next.
    std::string s = v ? text(lilv_nodes_get_first(v)) : "(none)";
    lilv_nodes_free(v);
    lilv_node_free(p);
    return s;
}

TEST(Lv2Stereo, DescribedInTheSameBundle) {
    World& w = World::get();
    EXPECT_EQ(w.loadErrors, "");
    const LilvPlugin* p = stereoPlugin();
    ASSERT_NE(p, nullptr) << "no " << dataLv2StereoPluginUri;
    // Verifying inside the capture tests two things at once: lilv's verdict and that it printed no
    // complaint on the way.
    EXPECT_EQ(capturedStderr([&] { EXPECT_TRUE(lilv_plugin_verify(p)); }), "");
    ASSERT_NE(w.plugin, nullptr);
    EXPECT_TRUE(lilv_node_equals(lilv_plugin_get_bundle_uri(p), lilv_plugin_get_bundle_uri(w.plugin)));
    // The name is a new node that the caller frees; the bundle and class URIs stay lilv's own and
    // must not be freed.
    LilvNode* name = lilv_plugin_get_name(p);
    EXPECT_EQ(text(name), "Dravenholt flanger example (stereo)");
    lilv_node_free(name);
    EXPECT_EQ(text(lilv_plugin_class_get_uri(lilv_plugin_get_class(p))), LV2_CORE__FlangerPlugin);
}

TEST(Lv2Stereo, PortsControlsAndStereoGroups) {
    struct Port {
        const char* symbol;
        float min, max, def;
        const char* unit;
        const char* group;        // audio ports: their group's last URI part
        const char* designation;  // left, right, or the enabled switch
    };
    // Named strings, because the table below stores their c_str() pointers, which would dangle if
    // taken from temporaries.
    const std::string in = std::string(dataLv2StereoPluginUri) + ":in";
    const std::string out = std::string(dataLv2StereoPluginUri) + ":out";
    // Rows stand in port index order, since row i is checked against port i. The audio rows' zero
    // ranges are placeholders that the loop doesn't compare.
    const Port want[lv2StereoPortCount] = {
        {"rate", 0.01f, 20.0f, 1.0f, LV2_UNITS__hz, nullptr, nullptr},
        {"amount", 0.0f, 100.0f, 50.0f, LV2_UNITS__pc, nullptr, nullptr},
        {"feedback", -99.9f, 99.9f, 0.0f, LV2_UNITS__pc, nullptr, nullptr},
        {"spread", 0.0f, 180.0f, 90.0f, LV2_UNITS__degree, nullptr, nullptr},
        {"mix", 0.0f, 100.0f, 50.0f, LV2_UNITS__pc, nullptr, nullptr},
        {"output", -24.0f, 12.0f, 0.0f, LV2_UNITS__db, nullptr, nullptr},
        {"enabled", 0.0f, 1.0f, 1.0f, nullptr, nullptr, LV2_CORE__enabled},
        {"in_l", 0, 0, 0, nullptr, in.c_str(), LV2_PORT_GROUPS__left},
        {"in_r", 0, 0, 0, nullptr, in.c_str(), LV2_PORT_GROUPS__right},
        {"out_l", 0, 0, 0, nullptr, out.c_str(), LV2_PORT_GROUPS__left},
        {"out_r", 0, 0, 0, nullptr, out.c_str(), LV2_PORT_GROUPS__right},
    };
    const LilvPlugin* p = stereoPlugin();
    ASSERT_NE(p, nullptr);
    // Fatal on a mismatch, because lilv writes one range entry per port into the vectors sized
    // from lv2StereoPortCount below.
    ASSERT_EQ(lilv_plugin_get_num_ports(p), lv2StereoPortCount);
    std::vector<float> mins(lv2StereoPortCount), maxs(lv2StereoPortCount), defs(lv2StereoPortCount);
    lilv_plugin_get_port_ranges_float(p, mins.data(), maxs.data(), defs.data());
    for (std::uint32_t i = 0; i < lv2StereoPortCount; ++i) {
        const Port& k = want[i];
        SCOPED_TRACE(k.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        EXPECT_EQ(text(lilv_port_get_symbol(p, port)), k.symbol);
        EXPECT_EQ(portValue(port, LV2_CORE__designation), k.designation ? k.designation : "(none)");
        // A group marks the row as an audio port, which has no range or unit to check, so the loop
        // moves on.
        if (k.group != nullptr) {
            EXPECT_EQ(portValue(port, LV2_PORT_GROUPS__group), k.group);
            continue;
        }
        // Comparing bits is stricter than comparing values: a default of -0.0 would not pass for
        // 0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mins[i]), std::bit_cast<std::uint32_t>(k.min));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(maxs[i]), std::bit_cast<std::uint32_t>(k.max));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(defs[i]), std::bit_cast<std::uint32_t>(k.def));
        EXPECT_EQ(portValue(port, LV2_UNITS__unit), k.unit ? k.unit : "(none)");
    }
    // The groups themselves: stereo, one each way, the output's source the input.
    World& w = World::get();
    LilvNode* inGroup = w.uri(in.c_str());
    LilvNode* outGroup = w.uri(out.c_str());
    LilvNode* type = w.uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNode* stereo = w.uri(LV2_PORT_GROUPS__StereoGroup);
    LilvNode* source = w.uri(LV2_PORT_GROUPS__source);
    // Each call asks whether the world holds one subject, predicate, object statement, so the
    // order of the last three arguments matters.
    EXPECT_TRUE(lilv_world_ask(w.world, inGroup, type, stereo));
    EXPECT_TRUE(lilv_world_ask(w.world, outGroup, type, stereo));
    EXPECT_TRUE(lilv_world_ask(w.world, outGroup, source, inGroup));
    for (LilvNode* n : {inGroup, outGroup, type, stereo, source}) lilv_node_free(n);
}

// The six mono presets with the stereo defaults, then the two of
// presets/stereo.txt; none touches the "enabled" switch.
TEST(Lv2Stereo, PresetsWithTheStereoControls) {
    World& w = World::get();
    const LilvPlugin* p = stereoPlugin();
    ASSERT_NE(p, nullptr);
    LilvNode* presetClass = w.uri(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(p, presetClass);
    std::map<std::string, std::map<std::string, float>> got;
    LilvNode* label = w.uri("http://www.w3.org/2000/01/rdf-schema#label");
    UriMap uris;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // Brings in the data the preset refers to, which the state and the label below are read
        // from; finding the preset through the plug-in doesn't load it.
        lilv_world_load_resource(w.world, preset);
        LilvState* state = lilv_state_new_from_world(w.world, &uris.map, preset);
        ASSERT_NE(state, nullptr);
        LilvNode* l = lilv_world_get(w.world, preset, label, nullptr);
        // Entries are keyed by label, so two presets with the same label would merge and lower the
        // count checked after the loop. The reference stays valid while values are added, as
        // std::map doesn't move its elements.
        auto& values = got[text(l)];
        lilv_node_free(l);
        // lilv takes a plain function pointer, so the lambda captures nothing and reaches the map
        // through the user data argument.
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* to, const void* value, uint32_t, uint32_t) {
                (*static_cast<std::map<std::string, float>*>(to))[symbol] = *static_cast<const float*>(value);
            },
            &values);
        lilv_state_free(state);
    }
    lilv_node_free(label);
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
    ASSERT_EQ(got.size(), 8u);
    // Comparing whole maps checks which symbols are present as well as their values: an "enabled"
    // entry would make a seventh key and fail.
    const std::map<std::string, float> slow = {{"rate", 0.08f},   {"amount", 90.0f}, {"feedback", 75.0f},
                                               {"spread", 90.0f}, {"mix", 50.0f},    {"output", 0.0f}};
    EXPECT_EQ(got["Slow jet sweep"], slow);
    const std::map<std::string, float> wide = {{"rate", 0.1f},     {"amount", 90.0f}, {"feedback", 85.0f},
                                               {"spread", 180.0f}, {"mix", 50.0f},    {"output", -9.0f}};
    EXPECT_EQ(got["Wide jet"], wide);
    // If the label were missing, got[] would add an empty map and at() would throw, so the test
    // still fails.
    EXPECT_EQ(got["Gentle width"].at("mix"), 35.0f);
}

// The three formats over two channels of the test signal in blocks of
// `block`, the start values from x0, then each control changing with chance
// 1/every per block (a control set before run(), an event at time 0, a
// point at offset 0). Returns the first differing sample, or -1.
long firstDifference(double rate, std::uint32_t block, bool inPlace, unsigned every, unsigned s) {
    // The start values and then all later changes are drawn from this one generator, so the same s
    // replays the same run. An added or removed draw shifts every draw after it.
    std::mt19937 rng(s);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    StereoLv2 lv2(rate);
    EXPECT_TRUE(lv2);
    // EXPECT_TRUE doesn't stop the function, and a fatal assertion can't be used where a value is
    // returned. The 0 also differs from the -1 the caller expects.
    if (!lv2) return 0;
    double x0[stereoParameterCount];
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        // Bypass starts off without using up a draw, so the run begins with the effect heard;
        // later blocks may switch it like any other control.
        x0[k] = k == stereoParameterBypassRecord ? 0.0 : unit(rng);
        lv2.controls[k] = stereoPortOf(k, x0[k]);
    }
    StereoVst3 vst3;
    vst3.start(rate, static_cast<vst3::int32>(block), x0);
    reference::Stereo clap;
    clap.start(rate, block, x0, inPlace);
    // Guarantees at least 12 blocks: 4096 gives 49152 samples, while 256 would give only 3072 and
    // so takes the floor of 24000.
    const std::size_t n = std::max<std::size_t>(24000, 12u * block);
    // The right channel has its own seed, so swapped or merged channels would show up as a
    // difference.
    const std::vector<float> left = testSignal(n, s), right = testSignal(n, s + 1);
    // The LV2 ports keep these addresses for the whole run, so the vectors must not be resized
    // after connecting.
    std::vector<float> in[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> out[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> want[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> clapOut[2] = {std::vector<float>(block), std::vector<float>(block)};
    lv2.connectControls();
    for (std::uint32_t c = 0; c < 2; ++c) {
        lv2.connect(lv2StereoPortInput + c, in[c].data());
        lv2.connect(lv2StereoPortOutput + c, inPlace ? in[c].data() : out[c].data());
    }
    lv2.activate();
    double energy = 0.0;
    for (std::size_t pos = 0; pos < n; pos += block) {
        // The last block may be short: 24000 samples in blocks of 256 make 93 full blocks and one
        // of 192.
        const auto m = static_cast<std::uint32_t>(std::min<std::size_t>(block, n - pos));
        host::ParameterChanges changes;
        clap_host::EventList events;
        // Nothing changes at pos 0, so the first block plays the start values in all three
        // formats.
        for (std::size_t k = 0; k < stereoParameterCount && pos > 0; ++k) {
            if (rng() % every != 0) continue;
            const double x = unit(rng);
            changes.add(stereoParameterInfo[k].id).add(0, x);
            events.param(0, static_cast<clap::clap_id>(k), x);  // CLAP ids are the positions
            lv2.controls[k] = stereoPortOf(k, x);
        }
        // The LV2 side gets a fresh copy each block because, in place, run() overwrites its input.
        // The other two read the untouched signal directly.
        std::copy_n(&left[pos], m, in[0].begin());
        std::copy_n(&right[pos], m, in[1].begin());
        lv2.run(m);
        const float* x[2] = {&left[pos], &right[pos]};
        float* y[2] = {want[0].data(), want[1].data()};
        vst3.block(x, y, static_cast<vst3::int32>(m), changes);
        float* z[2] = {clapOut[0].data(), clapOut[1].data()};
        clap.blockChannels(x, z, m, events);
        for (int c = 0; c < 2; ++c) {
            const float* got = inPlace ? in[c].data() : out[c].data();
            for (std::uint32_t i = 0; i < m; ++i) {
                // Bits are compared so that equal NaNs count as a match and zeros of opposite sign
                // do not. The VST 3 output is the reference for both others.
                const std::uint32_t wanted = std::bit_cast<std::uint32_t>(want[c][i]);
                if (std::bit_cast<std::uint32_t>(got[i]) != wanted ||
                    std::bit_cast<std::uint32_t>(clapOut[c][i]) != wanted) {
                    ADD_FAILURE() << "channel " << c << ": LV2 " << got[i] << ", CLAP " << clapOut[c][i] << ", VST 3 "
                                  << want[c][i];
                    // The index counts from the start of the signal, not of the block. Within a
                    // block the left channel is compared in full before the right.
                    return static_cast<long>(pos + i);
                }
                // A NaN would spoil the sum and fail the check below, and a single infinity would
                // satisfy it on its own, so neither is added.
                if (std::isfinite(want[c][i]))
                    energy += static_cast<double>(want[c][i]) * static_cast<double>(want[c][i]);
            }
        }
    }
    // Three silent outputs would also match bit for bit, so agreement counts only if the reference
    // carried a signal.
    EXPECT_GT(energy, 1.0) << "the comparison saw real output";
    return -1;
}

class StereoThreeFormatsMatch : public ::testing::TestWithParam<std::tuple<std::uint32_t, bool>> {};

TEST_P(StereoThreeFormatsMatch, BitForBitWithChangesOncePerBlock) {
    const auto [block, inPlace] = GetParam();
    const unsigned s = seed();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    // With one-sample blocks, a chance of 1 in 3 would move each control at every third sample or
    // so; 1 in 97 leaves about 247 changes per control over 24000 samples.
    EXPECT_EQ(firstDifference(48000.0, block, inPlace, block == 1 ? 97 : 3, s), -1);
}

// Four block sizes times two buffer layouts make eight cases. The pair (256, true) is named
// 256_in_place, using only characters googletest accepts in a name.
INSTANTIATE_TEST_SUITE_P(BlocksBuffers, StereoThreeFormatsMatch,
                         ::testing::Combine(::testing::Values(1u, 32u, 256u, 4096u), ::testing::Bool()),
                         [](const auto& p) {
                             return std::to_string(std::get<0>(p.param)) +
                                    (std::get<1>(p.param) ? "_in_place" : "_separate");
                         });

// Without one of its four buffers the plug-in writes silence to the outputs
// it has; a NaN on a control port leaves the last good value.
TEST(Lv2Stereo, MissingBuffersAndNanControls) {
    StereoLv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    // The outputs start at 9, so samples that run() failed to write could not pass for silence.
    std::vector<float> in(64, 0.5f), l(64, 9.0f), r(64, 9.0f);
    lv2.connectControls();
    lv2.connect(lv2StereoPortInput, in.data());
    lv2.connect(lv2StereoPortOutput, l.data());
    lv2.connect(lv2StereoPortOutput + 1, r.data());
    lv2.activate();
    lv2.run(64);  // no right input
    for (int i = 0; i < 64; ++i) ASSERT_EQ(l[i], 0.0f) << i;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(r[i], 0.0f) << i;
    // Both input ports may share one buffer here, since the outputs have buffers of their own.
    lv2.connect(lv2StereoPortInput + 1, in.data());
    lv2.controls[lv2StereoPortEnabled] = 0.0f;  // bypassed
    // This run takes in the 0 and starts the crossfade, so there is a last good value for the NaN
    // to leave standing.
    lv2.run(64);
    lv2.controls[lv2StereoPortEnabled] = std::nanf("");
    // Filled with 9 again, so a sample that run() left untouched breaks the bound of 1.
    std::fill(l.begin(), l.end(), 9.0f);
    lv2.run(64);  // still bypassed: the crossfade goes on towards the input
    for (int i = 0; i < 64; ++i) ASSERT_LE(std::fabs(l[i]), 1.0f) << i;
    // At 48000 Hz, 10 ms is 480 samples; these eight blocks alone give 512, so the last one starts
    // at 448 and the fade ends inside it even without the two earlier runs.
    for (int b = 0; b < 8; ++b) lv2.run(64);  // the 10 ms crossfade's end
    // Equality can be exact because a finished bypass hands the input through unchanged.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(l[i], 0.5f) << i;
}

// ------------------------------------------------------------- lv2apply

// lv2apply reads a stereo file into the two input ports, sets the controls
// before activate() and runs one frame per run().
TEST(Lv2StereoApply, GivesTheStereoModulesBits) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "lv2apply, built without sanitizers, cannot load this build's instrumented module";
#endif
    World& w = World::get();
    ASSERT_NE(stereoPlugin(), nullptr);
    const std::string in = w.dir + "/stereo-in.wav", out = w.dir + "/stereo-out.wav", err = w.dir + "/stereo-err.txt";
    // The destructor deletes the files on every way out, including a failed ASSERT, which returns
    // early. The scratch folder can only be removed at exit if it is empty.
    struct Remove {
        std::vector<std::string> files;
        ~Remove() {
            for (const std::string& f : files) std::remove(f.c_str());
        }
    } remove{{in, out, err}};
    const std::size_t n = 12000;
    const std::vector<float> left = testSignal(n, seed()), right = testSignal(n, seed() + 1);
    // libsndfile takes interleaved frames: frame 5 has its left sample at index 10 and its right
    // at 11.
    std::vector<float> frames(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    // Float samples keep their exact bits in the file; an integer format would round them and
    // break the comparison at the end.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(in.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(n));
    sf_close(f);
    // Amount and the enabled switch aren't set here, so they run at their port defaults of 50 and
    // 1.
    const std::string command = "lv2apply -i '" + in + "' -o '" + out +
                                "' -c rate 3 -c feedback 60 -c spread 180 -c mix 30 -c output -6 " +
                                dataLv2StereoPluginUri + " 2>'" + err + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    SF_INFO got{};
    f = sf_open(out.c_str(), SFM_READ, &got);
    ASSERT_NE(f, nullptr);
    // Both checks come before the read and are fatal, because result has room for exactly 2 * n
    // floats.
    ASSERT_EQ(got.channels, 2);
    ASSERT_EQ(got.frames, static_cast<sf_count_t>(n));
    std::vector<float> result(2 * n);
    sf_readf_float(f, result.data(), got.frames);
    sf_close(f);
    std::ifstream errors(err);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");

    // In parameter order, with the two controls missing from the command filled in: 50 for Amount,
    // and 0 for Bypass, which matches an enabled port at 1.
    const float plain[stereoParameterCount] = {3.0f, 50.0f, 60.0f, 180.0f, 30.0f, -6.0f, 0.0f};
    double x0[stereoParameterCount];
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        x0[k] = parameterMapToNormalized(stereoParameterInData[k], plain[k]);
        // The round trip must be exact: a value that came back even slightly off would give the
        // reference other settings than the ports had, and the bits could differ for that reason
        // alone.
        ASSERT_EQ(stereoPlainOf(k, x0[k]), plain[k]) << k;
    }
    StereoVst3 vst3;
    vst3.start(44100.0, 1, x0);
    host::ParameterChanges none;
    // One frame per call, in order, to match lv2apply: the module carries its state from call to
    // call, so the block size and the sequence are part of what is compared.
    for (std::size_t i = 0; i < n; ++i) {
        float wl = 0.0f, wr = 0.0f;
        const float* x[2] = {&left[i], &right[i]};
        float* y[2] = {&wl, &wr};
        vst3.block(x, y, 1, none);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(result[2 * i]), std::bit_cast<std::uint32_t>(wl)) << "left " << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(result[2 * i + 1]), std::bit_cast<std::uint32_t>(wr)) << "right " << i;
    }
}

}  // namespace
