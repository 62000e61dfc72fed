// Standard input and output: "-" as the input and as -o, each bit for bit
// what a render of the same file gives; "--" before a name that begins
// with "-".
#include <gtest/gtest.h>
#include <sndfile.h>

#include "run_render.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(RenderPipes, StandardInputAndOutputGiveTheFileRendersBits) {
    if (!onPath("sox")) GTEST_SKIP() << "sox is not installed (scripts/packages.d/render.txt)";
    Scratch dir;
    const std::string in = dir.path("in.wav");
    // More than one read of 65536 frames; quiet enough that sox need not clip it.
    std::vector<float> x = testSignal(70000, 48000, 3);
    for (float& v : x) v *= 0.25f;
    writeWav(in, x, 1, 48000);
    const std::vector<std::string> settings = {"--rate", "4", "--feedback", "70", "-q"};
    auto render = [&](std::vector<std::string> a) {
        a.insert(a.end(), settings.begin(), settings.end());
        RunResult r = runRender(a);
        EXPECT_EQ(r.code, 0) << r.err;
    };
    render({in, "-o", dir.path("file.wav"), "--tail", "0.5"});
    render({in, "-o", dir.path("until-silent.wav")});
    // sox keeps samples as 32-bit integers inside, so what it writes of a
    // float stream is compared with what it writes of the file.
    ASSERT_EQ(runProgram("sox", {dir.path("file.wav"), dir.path("sox-file.wav")}).code, 0);
    const std::string args = " --rate 4 --feedback 70 -q";

    struct Case {
        const char* what;
        std::string command;
        std::string output;
        const char* reference;
    };
    const Case cases[] = {
        // A fixed tail: the header's sizes are known up front and sox reads
        // the stream without a word.
        {"-o - into sox",
         "$R " + quoted(in) + " -o - --format wav-float --tail 0.5" + args + " | sox -t wav - " +
             quoted(dir.path("sox.wav")),
         dir.path("sox.wav"), "sox-file.wav"},
        {"a pipe into -", "cat " + quoted(in) + " | $R - -o " + quoted(dir.path("stdin.wav")) + " --tail 0.5" + args,
         dir.path("stdin.wav"), "file.wav"},
        {"a redirect into -", "$R - -o " + quoted(dir.path("redirect.wav")) + " --tail 0.5" + args + " < " + quoted(in),
         dir.path("redirect.wav"), "file.wav"},
        {"a pipe through",
         "cat " + quoted(in) + " | $R - -o - --format wav-float --tail 0.5" + args + " | cat > " +
             quoted(dir.path("through.wav")),
         dir.path("through.wav"), "file.wav"},
        // Until silent: the sizes are "unknown" in the stream; the samples are the same.
        {"-o - with the tail until silent",
         "$R " + quoted(in) + " -o - --format wav-float" + args + " | cat > " + quoted(dir.path("unknown.wav")),
         dir.path("unknown.wav"), "until-silent.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = runShell(c.command);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const bool unknown = std::string(c.reference) == "until-silent.wav";
        EXPECT_EQ(r.err.find("sox WARN"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("length is not known before the end") != std::string::npos, unknown) << r.err;
        std::vector<float> got = readWav(c.output), want = readWav(dir.path(c.reference));
        ASSERT_EQ(got.size(), want.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differ += bitsOf(got[i]) != bitsOf(want[i]);
        EXPECT_EQ(differ, 0u);
    }
    // A pipe into a pipe in a format that streams.
    RunResult r = runShell("cat " + quoted(in) + " | $R - -o - --format ogg" + args + " | sox -t ogg - -n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(RenderPipes, TwoDashesEndTheOptions) {
    Scratch dir;
    writeWav(dir.path("-in.wav"), testSignal(2000, 48000, 4), 1, 48000);
    RunResult r = runShell("cd " + quoted(dir.path("")) + " && $R -q --tail 0 -o out.wav -- -in.wav");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readWav(dir.path("out.wav")).size(), 2000u);
    r = runShell("cd " + quoted(dir.path("")) + " && $R -q --tail 0 -o out2.wav -in.wav");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("unknown option -in.wav"), std::string::npos) << r.err;
}

}  // namespace
