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

TEST(RenderBatch, EachFileAsASingleRenderAndFailuresListed) {
    Scratch dir;
    std::filesystem::create_directory(dir.path("in"));
    std::filesystem::create_directory(dir.path("out"));
    std::filesystem::create_directory(dir.path("single"));
    writeWav(dir.path("in/a.wav"), testSignal(6000, 48000, 1), 1, 48000);
    writeWav(dir.path("in/b.take.wav"), testSignal(5000, 44100, 2), 1, 44100);
    writeBytes(dir.path("in/broken.wav"), {'n', 'o', 't'});
    writeWav(dir.path("in/c"), testSignal(3000, 48000, 3), 1, 48000);
    const std::vector<std::string> settings = {"--rate", "4", "--feedback", "70", "--automate", "amount=0:0,0.1:100"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), settings.begin(), settings.end());
        return a;
    };
    RunResult r = runRender(with({dir.path("in/a.wav"), dir.path("in/broken.wav"), dir.path("in/b.take.wav"),
                                  dir.path("in/c"), "--output-dir", dir.path("out"), "-j", "2"}));
    EXPECT_EQ(r.code, render::exitBatch) << r.err;
    EXPECT_NE(r.err.find("1 of 4 files failed:\n  " + dir.path("in/broken.wav") + " (exit 5, input unreadable)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("] cannot read " + dir.path("in/broken.wav")), std::string::npos) << r.err;
    for (const char* name : {"a", "b.take", "c"}) {
        SCOPED_TRACE(name);
        const std::string in = dir.path(std::string("in/") + name + (name[0] == 'c' ? "" : ".wav"));
        const std::string single = dir.path(std::string("single/") + name + ".wav");
        ASSERT_EQ(runRender(with({in, "-o", single, "--quiet"})).code, 0);
        EXPECT_EQ(readBytes(dir.path(std::string("out/") + name + ".wav")), readBytes(single));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out/broken.wav")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 3);

    // The format names the extension; "input" keeps the input's.
    ASSERT_EQ(runRender({dir.path("in/a.wav"), "--output-dir", dir.path("single"), "--format", "flac-16", "-q"}).code,
              0);
    EXPECT_TRUE(std::filesystem::exists(dir.path("single/a.flac")));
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
    std::filesystem::create_hard_link(dir.path("x/b.wav"), dir.path("out/b.wav"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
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
        {"no such folder",
         {dir.path("x/a.wav"), "--output-dir", dir.path("none")},
         render::exitOutput,
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = runRender(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 1);  // the link only
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("x")), {}), 2);
    }
}

TEST(RenderBatch, AStoppedBatchLeavesNoPart) {
    Scratch dir;
    std::filesystem::create_directory(dir.path("out"));
    writeWav(dir.path("a.wav"), testSignal(100, 48000, 1), 1, 48000);
    writeWav(dir.path("b.wav"), testSignal(100, 48000, 2), 1, 48000);
    writeWav(dir.path("c.wav"), testSignal(100, 48000, 3), 1, 48000);
    int pid = startRender({dir.path("a.wav"), dir.path("b.wav"), dir.path("c.wav"), "--output-dir", dir.path("out"),
                           "-j", "2", "--block", "1", "--tail", "3600", "--quiet"});
    // Two renders under way: two parts in the folder.
    for (int i = 0; i < 2000 && std::distance(std::filesystem::directory_iterator(dir.path("out")), {}) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 2);
    kill(pid, SIGTERM);
    EXPECT_EQ(waitRender(pid), render::exitInterrupted);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out")), {}), 0);
}

}  // namespace
