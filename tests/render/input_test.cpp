// Damaged input: a file whose header promises more audio than it holds is
// rendered as far as it goes, and the run says so and fails with its own
// exit code, whatever wrote the file; an intact file never raises it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "run_render.h"
#include "tools/exit_codes.h"

namespace {

void writeFormat(const std::string& path, int format, const std::vector<float>& x) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(f);
}

TEST(RenderInput, ACutShortFileIsRenderedAsFarAsItGoesAndSaidSo) {
    Scratch dir;
    const std::vector<float> x = testSignal(48000, 48000, 8);
    struct Case {
        const char* name;
        int format;
        std::string said;  // after "damaged or truncated: "
    };
    const Case cases[] = {
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "header says 48000 frames, read 1000"},
        {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "header says 48000 frames, read 1000"},
        {"16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "header says 48000 frames, read 1000"},
        {"float.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "header says 48000 frames, read 1000"},
        {"16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "header says 48000 frames, read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = dir.path(std::string("whole-") + c.name), cut = dir.path(c.name);
        writeFormat(whole, c.format, x);
        // The header and the first 1000 frames' bytes (FLAC: a tenth of the file).
        std::vector<std::uint8_t> bytes = readBytes(whole);
        int format = 0;
        readWav(whole, nullptr, nullptr, &format);
        const std::size_t sampleBytes = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16   ? 2
                                        : (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 3
                                                                                             : 4;
        const std::size_t keep = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC
                                     ? bytes.size() / 10
                                     : bytes.size() - (48000 - 1000) * sampleBytes;
        bytes.resize(keep);
        writeBytes(cut, bytes);

        RunResult r = runRender({cut, "-o", dir.path("out.wav"), "--tail", "0.1", "-q", "-y"});
        EXPECT_EQ(r.code, render::exitDamaged) << r.err;
        EXPECT_NE(r.err.find("sweepcomb-render: " + cut + ": damaged or truncated: " + c.said), std::string::npos)
            << r.err;
        // What was there, and the tail after it.
        const std::size_t frames = readWav(dir.path("out.wav")).size();
        if ((c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC) EXPECT_EQ(frames, 1000u + 4800u);
        else EXPECT_GE(frames, 4800u);

        r = runRender({whole, "-o", dir.path("whole-out.wav"), "--tail", "0", "-q", "-y"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

TEST(RenderInput, AnInputThatPromisesMoreThanAWavCanHoldGetsAnRf64Output) {
    // The output's format is chosen from the length known before the first
    // block: a FLAC file whose header announces 2^35 frames (which it does
    // not hold) makes the WAV output RF64 from the start, said so, and the
    // file ends up with the frames that were there.
    Scratch dir;
    writeFormat(dir.path("long.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, testSignal(2000, 48000, 3));
    std::vector<std::uint8_t> b = readBytes(dir.path("long.flac"));
    // STREAMINFO's total samples: the low 36 bits of the 8 bytes at 18.
    std::uint64_t field = 0;
    for (int i = 0; i < 8; ++i) field = field << 8 | b[18 + static_cast<std::size_t>(i)];
    field = (field & ~((std::uint64_t{1} << 36) - 1)) | (std::uint64_t{1} << 35);
    for (int i = 7; i >= 0; --i, field >>= 8) b[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(field);
    writeBytes(dir.path("long.flac"), b);

    RunResult r = runRender({dir.path("long.flac"), "-o", dir.path("out.wav"), "--tail", "0", "-q"});
    EXPECT_EQ(r.code, render::exitDamaged) << r.err;
    EXPECT_NE(r.err.find(dir.path("out.wav") + ": more than a WAV file's 4 GiB, so written as RF64"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("header says 34359738368 frames, read 2000"), std::string::npos) << r.err;
    int format = 0;
    EXPECT_EQ(readWav(dir.path("out.wav"), nullptr, nullptr, &format).size(), 2000u);
    EXPECT_EQ(format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
}

TEST(RenderInput, IntactFilesOfOtherWritersRaiseNoAlarm) {
    Scratch dir;
    const std::vector<float> x = testSignal(3000, 48000, 9);
    // A WAV with a chunk after its audio, as some editors write.
    writeFormat(dir.path("list.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, x);
    std::vector<std::uint8_t> bytes = readBytes(dir.path("list.wav"));
    const std::uint8_t list[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    bytes.insert(bytes.end(), list, list + sizeof list);
    const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    writeBytes(dir.path("list.wav"), bytes);
    std::vector<std::string> inputs = {dir.path("list.wav")};
    if (onPath("sox")) {
        ASSERT_EQ(runProgram("sox", {dir.path("list.wav"), "-e", "floating-point", dir.path("sox.wav")}).code, 0);
        ASSERT_EQ(runProgram("sox", {dir.path("list.wav"), dir.path("sox.aiff")}).code, 0);
        inputs.push_back(dir.path("sox.wav"));
        inputs.push_back(dir.path("sox.aiff"));
    }
    // The renderer's own files, the one made on a pipe included (sizes unknown).
    ASSERT_EQ(runRender({dir.path("list.wav"), "-o", dir.path("own.rf64"), "-q"}).code, 0);
    ASSERT_EQ(runShell("$R '" + dir.path("list.wav") + "' -o - --format wav-float -q 2>/dev/null > '" +
                       dir.path("piped.wav") + "'")
                  .code,
              0);
    inputs.push_back(dir.path("own.rf64"));
    inputs.push_back(dir.path("piped.wav"));
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in);
        RunResult r = runRender({in, "-o", dir.path("out.wav"), "-q", "-y"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
