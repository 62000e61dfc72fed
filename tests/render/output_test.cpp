// What the renderer writes: float formats carry the samples bit for bit and
// read back without a word from other programs; integer formats clip what
// lies beyond full scale and say how much; the settings hold from sample 0.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>

#include "run_render.h"

namespace {

// Integer samples as libsndfile reads them back, left-aligned in 32 bits.
std::vector<int> readInts(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) return {};
    std::vector<int> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_int(f, data.data(), info.frames);
    sf_close(f);
    return data;
}

// At --mix 0 the output is the input, so each sample below reaches the file
// as written here; blocks of one keep a NaN to its own sample.
const std::vector<float> edgeSamples = {
    0.5f,
    1.0f,   // one step beyond the top of every integer scale
    -1.0f,  // the bottom of every scale
    1.5f,
    -1.5f,
    32766.5f / 32768,   // a tie: to even, 32766, at 16 bits
    32767.49f / 32768,  // 32767: in range at 16 bits
    -32768.5f / 32768,  // a tie: to even, -32768, in range
    -32768.6f / 32768,  // below the bottom
    1e30f,
    std::numeric_limits<float>::quiet_NaN(),  // (an infinity would come out as NaN: y * 0 + inf)
};

std::vector<std::string> passThrough(const std::string& in, const std::string& out) {
    return {in, "-o", out, "--mix", "0", "--block", "1", "--tail", "0"};
}

TEST(RenderOutput, IntegerFormatsClipBeyondFullScaleAndCountIt) {
    Scratch dir;
    writeWav(dir.path("in.wav"), edgeSamples, 1, 48000);
    struct Case {
        std::string name, format;
        int clipped;
        std::vector<int> expected;  // in units of the format's step
    };
    const Case cases[] = {
        {"16.wav", "wav-16", 5, {16384, 32767, -32768, 32767, -32768, 32766, 32767, -32768, -32768, 32767, 0}},
        {"24.flac",
         "",
         6,
         {4194304, 8388607, -8388608, 8388607, -8388608, 8388224, 8388478, -8388608, -8388608, 8388607, 0}},
        {"24.aif",  // written as raw big-endian bytes by the renderer itself
         "",
         6,
         {4194304, 8388607, -8388608, 8388607, -8388608, 8388224, 8388478, -8388608, -8388608, 8388607, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = passThrough(dir.path("in.wav"), dir.path(c.name));
        if (!c.format.empty()) args.insert(args.end(), {"--format", c.format});
        RunResult r = runRender(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(
            r.err.find(": " + std::to_string(c.clipped) + " samples clipped; lower the input or choose a float format"),
            std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(": 1 samples were not a number and were written as 0"), std::string::npos) << r.err;
        std::vector<int> got = readInts(dir.path(c.name));
        const int shift = c.name.rfind("16", 0) == 0 ? 16 : 8;
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i] >> shift, c.expected[i]) << "sample " << i;
    }
    // Inside the scale nothing is said, even at the very ends.
    writeWav(dir.path("fits.wav"), {-1.0f, 32767.0f / 32768, 0.25f}, 1, 48000);
    std::vector<std::string> args = passThrough(dir.path("fits.wav"), dir.path("fits-16.wav"));
    args.insert(args.end(), {"--format", "wav-16", "--quiet"});
    RunResult r = runRender(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readInts(dir.path("fits-16.wav")), (std::vector<int>{-32768 << 16, 32767 << 16, 8192 << 16}));
}

TEST(RenderOutput, IntegerSamplesPassThroughADryRenderUnchanged) {
    // Every width and byte order the renderer reads and writes as raw bytes
    // itself: read as libsndfile reads them, and 16 and 24 bits (which a
    // float holds exactly) written back as they were, the ends of each scale
    // included.
    Scratch dir;
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {
        {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32},   {"16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24}, {"32.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
        {"24.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24},   {"16.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    };
    std::vector<int> samples = {INT32_MIN, INT32_MAX, 0, -1, 1, 1 << 8, -(1 << 8), 1 << 16, 123456789, -987654321};
    std::uint64_t r = 5;
    for (int i = 0; i < 3000; ++i) samples.push_back(static_cast<int>((r = r * 6364136223846793005ull + 1) >> 32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = 48000;
        info.format = c.format;
        SNDFILE* f = sf_open(dir.path(c.name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_writef_int(f, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
        sf_close(f);
        const std::string out = dir.path(std::string("out-") + c.name);
        RunResult run =
            runRender({dir.path(c.name), "-o", out, "--format", "input", "--mix", "0", "--tail", "0", "-q"});
        ASSERT_EQ(run.code, 0) << run.err;
        if ((c.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_32) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(readInts(out), readInts(dir.path(c.name)));
        }
        // Read as floats: libsndfile's own conversion, bit for bit.
        const std::string asFloat = dir.path(std::string("float-") + c.name + ".wav");
        ASSERT_EQ(runRender({dir.path(c.name), "-o", asFloat, "--mix", "0", "--tail", "0", "-q"}).code, 0);
        const std::vector<float> got = readWav(asFloat), want = readWav(dir.path(c.name));
        ASSERT_EQ(got.size(), want.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differ += bitsOf(got[i]) != bitsOf(want[i]);
        EXPECT_EQ(differ, 0u);
    }
}

TEST(RenderOutput, FloatFormatsKeepEverySampleBitForBit) {
    Scratch dir;
    writeWav(dir.path("in.wav"), edgeSamples, 1, 48000);
    for (const char* name : {"out.wav", "out.caf", "out.w64", "out.rf64", "out.aiff"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = passThrough(dir.path("in.wav"), dir.path(name));
        if (std::string(name) == "out.aiff") args.insert(args.end(), {"--format", "aiff-float"});
        RunResult r = runRender(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("clipped"), std::string::npos) << r.err;
        std::vector<float> got = readWav(dir.path(name));
        ASSERT_EQ(got.size(), edgeSamples.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(bitsOf(got[i]), bitsOf(edgeSamples[i])) << "sample " << i;
    }
}

TEST(RenderOutput, FloatWavReadsWithoutAWarning) {
    // Read back by libsndfile, sox, ffmpeg's ffprobe and ecasound, mono and
    // stereo; RF64 too. (ffmpeg itself notes the channel layout it guesses
    // for any WAV without a channel mask, libsndfile's own among them; the
    // mask comes only with the extensible header, which ecasound refuses.)
    Scratch dir;
    std::vector<float> stereo = testSignal(2000, 44100, 4);
    stereo.insert(stereo.end(), stereo.begin(), stereo.end());
    writeWav(dir.path("stereo.wav"), stereo, 2, 44100);
    ASSERT_EQ(runRender({"-o", dir.path("mono.wav"), "--tail", "0", "--quiet"}).code, 0);
    ASSERT_EQ(runRender({dir.path("stereo.wav"), "-o", dir.path("stereo-out.wav"), "--tail", "0", "--quiet"}).code, 0);
    ASSERT_EQ(runRender({"-o", dir.path("mono.rf64"), "--tail", "0", "--quiet"}).code, 0);
    // The same render twice gives the same bytes: no time stamps.
    ASSERT_EQ(runRender({"-o", dir.path("again.wav"), "--tail", "0", "--quiet"}).code, 0);
    EXPECT_EQ(readBytes(dir.path("mono.wav")), readBytes(dir.path("again.wav")));

    std::size_t readers = 0;
    for (const char* file : {"mono.wav", "stereo-out.wav", "mono.rf64"}) {
        SCOPED_TRACE(file);
        const std::string path = dir.path(file);
        const bool rf64 = std::string(file).ends_with(".rf64");
        int format = 0;
        EXPECT_FALSE(readWav(path, nullptr, nullptr, &format).empty());
        EXPECT_EQ(format, (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT);
        // Format tag 3 and an 18-byte fmt chunk that ends in a zero extra size.
        const std::vector<std::uint8_t> b = readBytes(path);
        const std::size_t fmt = rf64 ? 48 : 12;
        ASSERT_GT(b.size(), fmt + 26);
        EXPECT_EQ(std::string(b.begin() + static_cast<long>(fmt), b.begin() + static_cast<long>(fmt) + 4), "fmt ");
        EXPECT_EQ(b[fmt + 4], 18);
        EXPECT_EQ(b[fmt + 8], 3);
        EXPECT_EQ(b[fmt + 24] | b[fmt + 25], 0);
        if (onPath("sox")) {
            RunResult r = runProgram("sox", {path, "-n"});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "");
            r = runProgram("sox", {"--i", "-e", path});
            EXPECT_EQ(r.out, "Floating Point PCM\n");
            ++readers;
        }
        if (onPath("ffprobe")) {
            RunResult r = runProgram("ffprobe", {"-v", "warning", path});
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "");
            ++readers;
        }
        if (onPath("ecasound") && !rf64) {
            // ecasound knows no .rf64 by its name.
            RunResult r = runProgram("ecasound", {"-q", "-i", path, "-o", "null"});
            EXPECT_EQ(r.code, 0) << r.out << r.err;
            EXPECT_EQ((r.out + r.err).find("ERROR"), std::string::npos) << r.out << r.err;
            ++readers;
        }
    }
    if (readers < 8) GTEST_SKIP() << "sox, ffprobe or ecasound is missing (scripts/packages.d/render.txt)";
}

TEST(RenderOutput, APeakOverFullScaleInAFloatFileIsWarnedEvenWhenQuiet) {
    Scratch dir;
    writeWav(dir.path("hot.wav"), {0.5f, 2.0f, -1.0f}, 1, 48000);
    writeWav(dir.path("full.wav"), {0.5f, 1.0f, -1.0f}, 1, 48000);
    struct Case {
        const char* input;
        const char* output;
        std::string said;  // empty: nothing
    };
    const Case cases[] = {
        {"hot.wav", "hot-out.wav",
         "warning: " + dir.path("hot-out.wav") +
             ": peak +6.0 dBFS: over full scale; players and integer conversions will clip\n"},
        {"hot.wav", "hot-out.flac",
         "warning: " + dir.path("hot-out.flac") + ": 1 samples clipped; lower the input or choose a float format\n"},
        {"full.wav", "full-out.wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = passThrough(dir.path(c.input), dir.path(c.output));
        args.push_back("-q");
        RunResult r = runRender(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, c.said.empty() ? "" : "sweepcomb-render: " + c.said);
    }
}

TEST(RenderOutput, SettingsHoldFromTheFirstSample) {
    // A click at t = 0 into 99.9 % feedback rings at once: nothing glides in
    // from the default of 0 %.
    Scratch dir;
    std::vector<float> click(48000, 0.0f);
    click[0] = 1.0f;
    writeWav(dir.path("click.wav"), click, 1, 48000);
    RunResult r = runRender({dir.path("click.wav"), "-o", dir.path("ring.wav"), "--feedback", "99.9", "--amount", "0",
                             "--tail", "0", "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<float> y = readWav(dir.path("ring.wav"));
    ASSERT_EQ(y.size(), click.size());
    float late = 0;
    for (std::size_t i = 40000; i < y.size(); ++i) late = std::max(late, std::fabs(y[i]));
    // 0.999 per 1 ms pass: about 0.45 after 0.8 s.
    EXPECT_GT(late, 0.2f);
}

}  // namespace
