// sweepcomb-render --stereo: a stereo or a mono file through the stereo
// bundle gives what that bundle gives when driven directly with the same
// values at the same block starts; a batch gives each file's single render;
// the stereo presets are found and loaded; and what does not fit is refused
// with a message that says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "host/module_loader.h"
#include "host/plugin_instance.h"
#include "run_render.h"
#include "tools/automation.h"

namespace {

// Reads SWEEPCOMB_SEED as a decimal number, so a failing run can be repeated with the seed its
// trace printed. Unset, the fixed default applies; text that does not start with a number gives 0,
// as strtoull does.
std::uint64_t seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? std::strtoull(s, nullptr, 10) : 20262311u;
}

// Takes plain in the parameter's own units (degrees, dB, percent), because a host::ParamChange
// carries the normalized value. record must be the same index that picks the ID from
// stereoParameterInfo.
double normalized(std::size_t record, double plain) {
    return parameterMapToNormalized(stereoParameterInData[record], plain);
}

// The stereo bundle driven as the renderer drives it: the settings and the
// automations' first values in a zero-sample block, activated again, then
// per block each automation's value at the block's start.
std::vector<float> bundleRender(const std::vector<float>& interleaved, int channels, int rate, int block,
                                const std::map<std::size_t, double>& settings,
                                const std::map<std::size_t, render::Automation>& automation) {
    std::string error;
    // Declared before proc, and so destroyed after it: the instance goes first, while this module
    // is still held.
    auto module = host::Module::load(SWEEPCOMB_STEREO_BUNDLE, error);
    EXPECT_TRUE(module) << error;
    // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
    // value, hence the explicit return. The empty result then also fails the caller's size check.
    if (!module) return {};
    auto proc = host::Processor::create(module->factory(), dataStereoPluginCID.bytes, error);
    EXPECT_TRUE(proc) << error;
    if (!proc || !proc->activate(rate, block, error, channels, 2)) return {};
    // One change per automated record, at t seconds. It serves the zero-sample block with t = 0
    // and each later block with its start time.
    auto valuesAt = [&](double t) {
        std::vector<host::ParamChange> v;
        for (const auto& [k, a] : automation) v.push_back({stereoParameterInfo[k].id, normalized(k, a.valueAt(t))});
        return v;
    };
    // The automations' values come first and the settings after them, so a record in both maps
    // would be sent twice, with the setting last.
    std::vector<host::ParamChange> start = valuesAt(0.0);
    for (const auto& [k, plain] : settings) start.push_back({stereoParameterInfo[k].id, normalized(k, plain)});
    // Null buffers are possible here because the block has no samples: it only delivers the
    // values, ahead of the second activation.
    proc->process(nullptr, nullptr, 0, start);
    EXPECT_TRUE(proc->reactivate(error)) << error;

    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> in[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> out[2] = {std::vector<float>(block), std::vector<float>(block)};
    std::vector<float> y(frames * 2);
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(block)) {
        // The last block is cut to what is left. 66150 frames in blocks of 256 make 258 full
        // blocks (66048 frames) and one of 102. The buffers then still hold older samples past n,
        // which is why n is passed on.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(block), frames - at);
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) in[c][i] = interleaved[(at + i) * channels + c];
        // For a mono input channels - 1 is 0, so both pointers lead to the same buffer; for stereo
        // the second is in[1].
        const float* x[2] = {in[0].data(), in[channels - 1].data()};
        float* z[2] = {out[0].data(), out[1].data()};
        // The cast comes before the division: with integers, every block in the first second would
        // get time 0. With blocks of 256 at 44100 Hz the second block starts at about 0.0058 s.
        proc->processChannels(x, z, static_cast<std::int32_t>(n), valuesAt(static_cast<double>(at) / rate));
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) y[(at + i) * 2 + c] = out[c][i];
    }
    return y;
}

// Renders the same signal through the program and through bundleRender, and asks for identical
// bits. Each setting stands twice, as an option for the program and as a map entry for the direct
// run, so a change to one needs the same change to the other.
TEST(StereoRender, EqualsTheStereoBundleDrivenDirectly) {
    const std::uint64_t s = seed();
    SCOPED_TRACE("SWEEPCOMB_SEED=" + std::to_string(s));
    const int rate = 44100;
    const char* feedback = "feedback=0:0,0.6:85,1.2:-40";
    render::Automation feedbackTrack, bypassTrack;
    std::string error;
    // The feedback text parsed here is the one passed to --automate, so both sides work from the
    // same points.
    ASSERT_TRUE(render::parseAutomation(feedback, feedbackTrack, error));
    ASSERT_TRUE(render::parseSwitchTimes("0.4,0.7", "Bypass", bypassTrack, error));
    // Keyed by record: 0 is --rate, 3 --spread, 4 --mix and 5 --output-gain. Amount, record 1, is
    // named on neither side and stays at its default in both.
    const std::map<std::size_t, double> settings = {{0, 3.0}, {3, 120.0}, {4, 35.0}, {5, -4.0}};
    const std::map<std::size_t, render::Automation> automation = {{2, feedbackTrack},
                                                                  {stereoParameterBypassRecord, bypassTrack}};
    Scratch dir;
    // A mono input feeds both channels, as the stereo module takes it.
    for (int channels : {2, 1}) {
        // 1.5 seconds, 66150 frames: long enough to pass the last feedback point at 1.2 s and both
        // bypass times.
        const std::size_t frames = rate * 3 / 2;
        std::vector<float> x(frames * static_cast<std::size_t>(channels));
        // A different seed for the right channel, so that swapped or merged channels show up in
        // the comparison.
        const std::vector<float> left = testSignal(frames, rate, s), right = testSignal(frames, rate, s + 1);
        for (std::size_t i = 0; i < frames; ++i) {
            x[i * channels] = left[i];
            if (channels == 2) x[i * 2 + 1] = right[i];
        }
        const std::string in = dir.path("in" + std::to_string(channels) + ".wav");
        writeWav(in, x, channels, rate);
        // Automation is read at block starts, so the block size affects the output and both sides
        // must use the same one. Neither size divides 66150, so each run also ends in a short
        // block.
        for (int block : {256, 1000}) {
            SCOPED_TRACE(std::to_string(channels) + " channels in, blocks of " + std::to_string(block));
            const std::string out = dir.path("out.wav");
            // No tail is asked for because the direct run stops at the input's last frame and the
            // sizes must match. The output name is reused by every run, hence --overwrite.
            RunResult r =
                runRender({in,           "-o",     out,           "--stereo",   "--rate",        "3",
                           "--spread",   "120",    "--mix",       "35",         "--output-gain", "-4",
                           "--automate", feedback, "--bypass-at", "0.4,0.7",    "--block",       std::to_string(block),
                           "--tail",     "0",      "--quiet",     "--overwrite"});
            ASSERT_EQ(r.code, 0) << r.err;
            int gotChannels = 0;
            const std::vector<float> got = readWav(out, &gotChannels);
            EXPECT_EQ(gotChannels, 2);
            const std::vector<float> want = bundleRender(x, channels, rate, block, settings, automation);
            // Must stop the test on a mismatch, since the loop below indexes want by got's size.
            ASSERT_EQ(got.size(), want.size());
            // got.size() stands for no difference found yet. Differences are counted and reported
            // once, instead of one failure per sample; comparing bits also tells 0.0 from -0.0,
            // which == would not.
            std::size_t differ = 0, first = got.size();
            for (std::size_t i = 0; i < got.size(); ++i)
                if (bitsOf(got[i]) != bitsOf(want[i])) {
                    ++differ;
                    if (first == got.size()) first = i;
                }
            EXPECT_EQ(differ, 0u) << "first difference at sample " << first;
        }
    }
}

TEST(StereoRender, ABatchIsEachFilesSingleRender) {
    Scratch dir;
    // Both files last 10000 frames: a holds 20000 interleaved samples in two channels, b 10000 in
    // one. The batch therefore has to go from a stereo to a mono input.
    const std::vector<float> a = testSignal(20000, 48000, 1), b = testSignal(10000, 48000, 2);
    writeWav(dir.path("a.wav"), a, 2, 48000);
    writeWav(dir.path("b.wav"), b, 1, 48000);
    const std::vector<std::string> settings = {"--stereo", "--feedback", "70", "--spread", "45", "--bypass-at", "0.05"};
    // The test does not create the out folder; the renderer has to. Each result is looked for
    // there under its input's file name.
    std::vector<std::string> batch = {dir.path("a.wav"), dir.path("b.wav"), "--output-dir", dir.path("out"), "-q"};
    batch.insert(batch.end(), settings.begin(), settings.end());
    RunResult r = runRender(batch);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> single = {dir.path(std::string(name) + ".wav"), "-o", dir.path("single.wav"), "-q",
                                           "--overwrite"};
        single.insert(single.end(), settings.begin(), settings.end());
        RunResult one = runRender(single);
        ASSERT_EQ(one.code, 0) << one.err;
        // Compares the whole files, headers included, and not just the samples.
        EXPECT_EQ(readBytes(dir.path("out/" + std::string(name) + ".wav")), readBytes(dir.path("single.wav")));
    }
}

// The stereo presets by name, from the build's own folder of them; a preset
// plays what the settings it was made from play.
TEST(StereoRender, ListsAndLoadsTheStereoPresets) {
    Scratch dir;
    // This home folder is never created, so no preset of the person running the test can take the
    // place of the build's own.
    RunResult list = runRenderIn(dir.path("home"), {"--stereo", "--list-presets"});
    ASSERT_EQ(list.code, 0) << list.err;
    for (const char* name : {"Slow jet sweep", "Frozen comb", "Wide jet", "Gentle width"}) {
        // The tab that ends the name in the listing is part of the search, so a longer name that
        // merely begins the same way does not match.
        EXPECT_NE(list.out.find(std::string(name) + "\t"), std::string::npos) << name;
    }
    EXPECT_NE(list.out.find("presets-stereo/Wide jet.vstpreset"), std::string::npos) << list.out;
    writeWav(dir.path("in.wav"), testSignal(12000, 48000, 3), 2, 48000);
    RunResult preset = runRenderIn(dir.path("home"), {dir.path("in.wav"), "-o", dir.path("preset.wav"), "--stereo",
                                                      "--load-preset", "Wide jet", "-q"});
    ASSERT_EQ(preset.code, 0) << preset.err;
    // The values behind Wide jet, spelled out as options. If the preset's settings change, these
    // must follow, or the two files will differ.
    RunResult flags =
        runRender({dir.path("in.wav"), "-o", dir.path("flags.wav"), "--stereo", "--rate", "0.1", "--amount", "90",
                   "--feedback", "85", "--spread", "180", "--mix", "50", "--output-gain", "-9", "-q"});
    ASSERT_EQ(flags.code, 0) << flags.err;
    EXPECT_EQ(readBytes(dir.path("preset.wav")), readBytes(dir.path("flags.wav")));
}

TEST(StereoRender, RefusedCombinationsSayWhy) {
    Scratch dir;
    writeWav(dir.path("four.wav"), std::vector<float>(400, 0.25f), 4, 48000);
    const std::string out = dir.path("out.wav");
    // One refused command line: its arguments, the exit code, and a piece of the message expected
    // on stderr. The allowed spread depends on the mode: 200 is refused with --stereo, where the
    // range ends at 180, while without it the limit named is 360.
    struct Row {
        std::vector<std::string> args;
        int code;
        const char* says;
    } rows[] = {
        {{"--output-gain", "3", "-o", out}, 2, "--output-gain sets a control of the stereo plug-in: give --stereo"},
        {{"--bypass-at", "1", "-o", out}, 2, "--bypass-at sets a control of the stereo plug-in: give --stereo"},
        {{"--spread", "400", "-o", out}, 2, "--spread must lie between 0 and 360 degrees"},
        {{"--stereo", "--spread", "200", "-o", out}, 2, "200 is outside Spread's range, 0 to 180"},
        {{"--stereo", "--mix", "120", "-o", out}, 2, "120 is outside Mix's range, 0 to 100"},
        {{"--stereo", "--output-gain", "13", "-o", out}, 2, "13 is outside Output's range, -24 to 12 dB"},
        {{"--stereo", "--bypass-at", "2,1", "-o", out}, 2, "--bypass-at 2,1: times must increase"},
        {{"--stereo", "--bypass-at", "x", "-o", out}, 2, "\"x\" is not a time in seconds"},
        {{"--stereo", "--bypass-at", "1", "--automate", "bypass=0:1", "-o", out}, 4, "Bypass is automated twice"},
        {{"--stereo", "--channels", "3", "-o", out}, 2, "the stereo plug-in takes a mono or a stereo input, so 1 or 2"},
        {{"--stereo", dir.path("four.wav"), "-o", out}, 5, "has 4 channels: the stereo plug-in takes a mono or a"},
        {{"--stereo", "--plugin", SWEEPCOMB_BUNDLE, "-o", out}, 9, "refused one mono input and one stereo output"},
    };
    for (const Row& row : rows) {
        std::string line;
        for (const std::string& a : row.args) line += a + " ";
        SCOPED_TRACE(line);
        RunResult r = runRender(row.args);
        EXPECT_EQ(r.code, row.code) << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        // All rows share this output path and nothing removes the file, so a row that wrote it
        // would make the rows after it fail here as well.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
