// Many files at once: each output is the file a single render makes, one
// failure leaves the others alone and is listed, names that would clash or
// destroy an input are refused before any work, a stop leaves no part.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <thread>

#include "run_render.h"
#include "tools/exit_codes.h"

namespace {

// Renders four inputs in one batch and compares each finished output with a single render made
// under the same settings, so the batch may differ only in how it schedules and reports the work.
TEST(RenderBatch, EachFileAsASingleRenderAndFailuresListed) {
    Scratch dir;
    std::filesystem::create_directory(dir.path("in"));
    std::filesystem::create_directory(dir.path("out"));
    std::filesystem::create_directory(dir.path("single"));
    writeWav(dir.path("in/a.wav"), testSignal(6000, 48000, 1), 1, 48000);
    writeWav(dir.path("in/b.take.wav"), testSignal(5000, 44100, 2), 1, 44100);
    writeBytes(dir.path("in/broken.wav"), {'n', 'o', 't'});
    // An input without an extension still has to get one on its output: in/c becomes out/c.wav,
    // while b.take.wav loses only its last extension and stays b.take.wav.
    writeWav(dir.path("in/c"), testSignal(3000, 48000, 3), 1, 48000);
    // The automation runs from 0 to 100 over the first 0.1 s. The inputs last 0.125 s, 0.113 s and
    // 0.0625 s, so c is still on the ramp when its input ends.
    const std::vector<std::string> settings = {"--rate", "4", "--feedback", "70", "--automate", "amount=0:0,0.1:100"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), settings.begin(), settings.end());
        return a;
    };
    RunResult r = runRender(with({dir.path("in/a.wav"), dir.path("in/broken.wav"), dir.path("in/b.take.wav"),
                                  dir.path("in/c"), "--output-dir", dir.path("out"), "-j", "2"}));
    // One bad file is enough for the batch's own exit code; the file's own code, 5, appears only
    // in the list at the end.
    EXPECT_EQ(r.code, render::exitBatch) << r.err;
    EXPECT_NE(r.err.find("1 of 4 files failed:\n  " + dir.path("in/broken.wav") + " (exit 5, input unreadable)"),
              std::string::npos)
        << r.err;
    // The count before the bracket is left out of the match, because with two jobs the order in
    // which files finish is not fixed.
    EXPECT_NE(r.err.find("] cannot read " + dir.path("in/broken.wav")), std::string::npos) << r.err;
    for (const char* name : {"a", "b.take", "c"}) {
        SCOPED_TRACE(name);
        const std::string in = dir.path(std::string("in/") + name + (name[0] == 'c' ? "" : ".wav"));
        const std::string single = dir.path(std::string("single/") + name + ".wav");
        ASSERT_EQ(runRender(with({in, "-o", single, "--quiet"})).code, 0);
        EXPECT_EQ(readBytes(dir.path(std::string("out/") + name + ".wav")), readBytes(single));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out/broken.wav")));
    // Exactly a, b.take and c: a temporary part left behind would make this a fourth entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 3);

    // The format names the extension; "input" keeps the input's.
    ASSERT_EQ(runRender({dir.path("in/a.wav"), "--output-dir", dir.path("single"), "--format", "flac-16", "-q"}).code,
              0);
    EXPECT_TRUE(std::filesystem::exists(dir.path("single/a.flac")));
    // The folder out already holds a.wav, but this output is named a.flac, so nothing has to be
    // overwritten.
    ASSERT_EQ(runRender({dir.path("single/a.flac"), "--output-dir", dir.path("out"), "--format", "input", "-q"}).code,
              0);
    int format = 0;
    readWav(dir.path("out/a.flac"), nullptr, nullptr, &format);
    EXPECT_EQ(format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

TEST(RenderBatch, RefusesBeforeAnyWork) {
    Scratch dir;
    for (const char* sub : {"x", "y", "out"}) std::filesystem::create_directory(dir.path(sub));
    writeWav(dir.path("x/a.wav"), testSignal(100, 48000, 1), 1, 48000);
    writeWav(dir.path("y/a.flac"), testSignal(100, 48000, 2), 1, 48000);
    writeWav(dir.path("x/b.wav"), testSignal(100, 48000, 3), 1, 48000);
    // A second name for the input x/b.wav. A batch of x/b.wav into out would aim at out/b.wav,
    // which is the input itself under another path.
    std::filesystem::create_hard_link(dir.path("x/b.wav"), dir.path("out/b.wav"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // The outputs follow from the input's stem and the format: x/a.wav and y/a.flac both aim at
    // out/a.wav, and x/a.wav with flac-16 into y aims at the existing y/a.flac. Several cases also
    // hold an output that nothing stands in the way of, such as out/a.wav beside the linked
    // out/b.wav; it must not be made either, since the whole batch is refused.
    const Case cases[] = {
        {"two inputs, one name",
         {dir.path("x/a.wav"), dir.path("y/a.flac"), "--output-dir", dir.path("out")},
         render::exitUsage,
         "would both be written to "},
        {"the same input twice",
         {dir.path("x/a.wav"), dir.path("x/a.wav"), "--output-dir", dir.path("out")},
         render::exitUsage,
         "would both be written to "},
        {"an output that is an input",
         {dir.path("x/a.wav"), dir.path("x/b.wav"), "--output-dir", dir.path("x")},
         render::exitOutput,
         "is the input file"},
        {"an output linked to an input",
         {dir.path("x/a.wav"), dir.path("x/b.wav"), "--output-dir", dir.path("out")},
         render::exitOutput,
         "is the input file"},
        {"no such folder, nor its parent",
         {dir.path("x/a.wav"), "--output-dir", dir.path("none/deeper")},
         render::exitOutput,
         "none/deeper does not exist, nor does the folder " + dir.path("none") + " to make it in"},
        {"an output that exists",
         {dir.path("x/a.wav"), dir.path("x/b.wav"), "--output-dir", dir.path("y"), "--format", "flac-16"},
         render::exitExists,
         dir.path("y/a.flac") + " exists; add --overwrite"},
        {"an unrelated file of an output's name",
         {dir.path("y/a.flac"), "--output-dir", dir.path("x")},
         render::exitExists,
         dir.path("x/a.wav") + " exists; add --overwrite to replace it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = runRender(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share these folders, so each relies on the ones before it having written
        // nothing; the counts are those of the setup.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 1);  // the link only
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("x")), {}), 2);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("y")), {}), 1);
        EXPECT_FALSE(std::filesystem::exists(dir.path("none")));
    }
}

TEST(RenderBatch, MakesItsFolderCountsFinishedFilesAndListsDamagedOnes) {
    Scratch dir;
    std::filesystem::create_directory(dir.path("in"));
    for (const char* name : {"a", "b", "c"})
        writeWav(dir.path(std::string("in/") + name + ".wav"), testSignal(2000, 48000, 5), 1, 48000);
    // A file cut short: its header promises more frames than it holds.
    std::vector<std::uint8_t> cut = readBytes(dir.path("in/c.wav"));
    // Mono float samples take 4 bytes a frame, so cutting 4000 bytes off the end loses 1000 of the
    // 2000 frames while the header stays as it was.
    cut.resize(cut.size() - 4000);
    writeBytes(dir.path("in/c.wav"), cut);
    // One job at a time fixes the order of the messages, and no tail fixes the lengths: 2000
    // frames at 48000 Hz are 0.0417 s, printed as 0.04 s.
    RunResult r = runRender({dir.path("in/a.wav"), dir.path("in/b.wav"), dir.path("in/c.wav"), "--output-dir",
                             dir.path("made"), "-j", "1", "--tail", "0"});
    EXPECT_EQ(r.code, render::exitBatch) << r.err;
    // Searching backwards from position 0 can match only at the start, so the line about the
    // folder has to come first.
    EXPECT_EQ(r.err.rfind("sweepcomb-render: made the folder " + dir.path("made") + "\n", 0), 0u) << r.err;
    // Each render's lines under the count of files finished so far.
    const std::size_t one = r.err.find("sweepcomb-render: [1/3] " + dir.path("made/a.wav") + ": 0.04 s");
    const std::size_t two = r.err.find("sweepcomb-render: [2/3] " + dir.path("made/b.wav") + ": 0.04 s");
    const std::size_t three = r.err.find("sweepcomb-render: [3/3] " + dir.path("in/c.wav") +
                                         ": damaged or truncated: header says 2000 frames, read 1000");
    // npos is the largest size_t, so a missing second message fails the comparison with the third.
    // A missing third would pass that comparison, which is why it has its own check.
    EXPECT_NE(one, std::string::npos) << r.err;
    EXPECT_LT(one, two) << r.err;
    EXPECT_LT(two, three) << r.err;
    EXPECT_NE(three, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 of 3 files failed:\n  " + dir.path("in/c.wav") + " (exit 12, input damaged or truncated)"),
              std::string::npos)
        << r.err;
    // What the damaged file held is rendered all the same.
    EXPECT_EQ(readWav(dir.path("made/c.wav")).size(), 1000u);
}

TEST(RenderBatch, AStoppedBatchLeavesNoPart) {
    Scratch dir;
    std::filesystem::create_directory(dir.path("out"));
    writeWav(dir.path("a.wav"), testSignal(100, 48000, 1), 1, 48000);
    writeWav(dir.path("b.wav"), testSignal(100, 48000, 2), 1, 48000);
    writeWav(dir.path("c.wav"), testSignal(100, 48000, 3), 1, 48000);
    // One-frame blocks and an hour of tail keep the renders busy until the signal comes. With two
    // jobs for three files, the third is still waiting its turn when the batch is stopped.
    int pid = startRender({dir.path("a.wav"), dir.path("b.wav"), dir.path("c.wav"), "--output-dir", dir.path("out"),
                           "-j", "2", "--block", "1", "--tail", "3600", "--quiet"});
    // Two renders under way: two parts in the folder.
    for (int i = 0; i < 2000 && std::distance(std::filesystem::directory_iterator(dir.path("out")), {}) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above gives up after 2000 waits of 5 ms, about 10 s; this tells a timeout from two
    // renders under way.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 2);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitRender(pid), render::exitInterrupted);
    // Neither the two parts nor any output of the third file may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 0);
}

}  // namespace
