// The renderer's file pieces on their own: a replacement that never lands
// on a file that appeared meanwhile, the switch to RF64 for a WAV too long
// for 32-bit sizes (decided from the length, without writing 4 GiB).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/audio_io.h"
#include "tools/files.h"
#include "tools/formats.h"
#include "tools/wav_float.h"

namespace {

struct Folder {
    std::filesystem::path dir;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sweepcomb-files-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::size_t count() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(RenderFiles, ACommitNeverReplacesAFileThatAppearedUnlessAsked) {
    Folder f;
    const std::string target = f.path("out.wav");
    std::string error;
    {
        render::TempFile t(target, false, error);
        ASSERT_GE(t.fd(), 0) << error;
        ASSERT_EQ(write(t.fd(), "new", 3), 3);
        put(target, "someone else's");  // made while the render ran
        EXPECT_EQ(t.commit(error), render::Commit::exists);
        EXPECT_NE(error.find("appeared while rendering; add --overwrite"), std::string::npos) << error;
    }
    EXPECT_EQ(slurp(target), "someone else's");
    EXPECT_EQ(f.count(), 1u);  // the part file is gone

    // Asked to replace: it does, in one rename, with the old file's mode.
    chmod(target.c_str(), 0640);
    {
        render::TempFile t(target, true, error);
        ASSERT_EQ(write(t.fd(), "new", 3), 3);
        EXPECT_EQ(t.commit(error), render::Commit::written) << error;
    }
    EXPECT_EQ(slurp(target), "new");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(f.count(), 1u);
}

TEST(RenderFiles, AWavTooLongForItsSizesBecomesRf64) {
    const int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT, wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::int64_t floatLimit = static_cast<std::int64_t>(render::FloatWavWriter::maxDataBytes / 4);
    struct Case {
        int format, channels;
        std::int64_t frames;
        int expected;
    };
    const Case cases[] = {
        {wavFloat, 1, floatLimit, wavFloat},
        {wavFloat, 1, floatLimit + 1, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {wavFloat, 2, floatLimit / 2 + 1, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {wavFloat, 1, -1, wavFloat},               // length unknown
        {wav16, 1, 2 * floatLimit - 1000, wav16},  // two bytes a sample
        {wav16, 1, 2 * floatLimit + 2, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 8, std::int64_t{1} << 34, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.frames) + " frames");
        EXPECT_EQ(render::formatForLength(c.format, c.channels, c.frames), c.expected);
    }

    // An output planned that long is RF64 from its first byte; whatever it
    // came to hold, its sizes are right and libsndfile reads it back.
    Folder f;
    render::OutputPlan plan;
    plan.path = f.path("long.wav");
    plan.format = wavFloat;
    plan.maxFrames = floatLimit + 1;
    std::string error;
    auto out = render::OutputFile::create(plan, error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->format(), SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    const float x[5] = {0.5f, -2.0f, 1e-30f, 3.0f, -0.25f};
    ASSERT_TRUE(out->write(x, 5, error)) << error;
    ASSERT_EQ(out->commit(error), render::Commit::written) << error;
    SF_INFO info{};
    SNDFILE* s = sf_open(plan.path.c_str(), SFM_READ, &info);
    ASSERT_NE(s, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, 5);
    float y[5] = {};
    EXPECT_EQ(sf_readf_float(s, y, 5), 5);
    sf_close(s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(y[i], x[i]) << i;
}

}  // namespace
