// The renderer as a user meets it: each failure has its message and exit
// code and leaves nothing behind; channels, mix, tail, formats, summary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "data/descriptions.h"
#include "host/preset_file.h"
#include "run_render.h"
#include "tests/state_bytes.h"
#include "tools/exit_codes.h"
#include "tools/render.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds one folder of bad inputs and existing targets, then runs each failing command line
// against it. After each run the folder must look as it did before the first one.
TEST(RenderCli, EveryFailureHasItsMessageAndCodeAndWritesNothing) {
    Scratch dir;
    const std::string in = dir.path("in.wav"), out = dir.path("out.wav");
    writeWav(in, testSignal(4800, 48000, 1), 1, 48000);
    writeBytes(dir.path("text.wav"), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    // One byte short of the 12 that a state takes.
    writeBytes(dir.path("short.state"), Bytes(11, 0));
    // This one has the right size, so only the NaN in Feedback can get it refused.
    Bytes nan = stateBytes(1.0f, 50.0f, NAN);
    writeBytes(dir.path("nan.state"), nan);
    writeBytes(dir.path("big.state"), Bytes(5000, 0));
    const Bytes good = stateBytes(2.0f, 30.0f, 10.0f);
    // A well-formed preset around a good state; the class ID is the only thing wrong with it.
    Bytes wrongId = host::presetWrite(vst3::makeUid(1, 2, 3, 4).bytes, good);
    writeBytes(dir.path("wrong-id.vstpreset"), wrongId);
    Bytes truncated = host::presetWrite(dataPluginCID.bytes, good);
    // The state starts at 0x30 and takes 12 bytes, and the chunk list after it takes 28, so 40
    // bytes is the most that a chunk starting there could claim.
    truncated[0x50] = 41;  // Comp claims 41 bytes, one more than the file holds after it
    writeBytes(dir.path("truncated.vstpreset"), truncated);
    Bytes badHeader = host::presetWrite(dataPluginCID.bytes, good);
    badHeader[2] = 'X';
    writeBytes(dir.path("bad-header.vstpreset"), badHeader);
    // The preset itself is sound here and its state is 11 bytes, so it gets through the preset
    // reader and is refused only as component state.
    writeBytes(dir.path("short-comp.vstpreset"), host::presetWrite(dataPluginCID.bytes, Bytes(11, 0)));
    std::filesystem::create_directory(dir.path("folder"));
    writeWav(dir.path("500hz.wav"), testSignal(500, 500, 1), 1, 500);
    writeBytes(dir.path("there.wav"), {'k', 'e', 'e', 'p'});
    writeBytes(dir.path("there.state"), {'k', 'e', 'e', 'p'});
    writeBytes(dir.path("locked.wav"), {'k', 'e', 'e', 'p'});
    // Replacing a file by a rename needs write permission on the folder, not on the file, so the
    // rename alone would not stop at a read-only output. The refusal has to come from looking at
    // the file's own permissions.
    std::filesystem::permissions(dir.path("locked.wav"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    // Taken once the whole setup is done; a file made after this line would fail the comparison in
    // every case.
    const std::set<std::string> before = dir.files();
    // locked.wav was given the same four bytes, so this one copy serves for both files.
    const std::vector<std::uint8_t> kept = readBytes(dir.path("there.wav"));

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Each message is a fragment that must occur somewhere in the error output. Some rows pin down
    // a rule: of -y and -n the later one wins, automation points are counted from 1 (in rate=0:1,x
    // the bad one is point 2), a parameter may be written in lower case, and a parameter may not
    // be both set and automated. Where out is the target it must not exist beforehand, which holds
    // because no earlier case may create it.
    const Case cases[] = {
        {"missing input", {dir.path("missing.wav"), "-o", out}, render::exitInput, "cannot read"},
        {"input not audio", {dir.path("text.wav"), "-o", out}, render::exitInput, "cannot read"},
        {"input a folder", {dir.path("folder"), "-o", out}, render::exitInput, "folder: it is a folder"},
        {"input rate unsupported",
         {dir.path("500hz.wav"), "-o", out},
         render::exitInput,
         "sample rate 500 Hz; the renderer takes 1000 to 768000 Hz"},
        {"output exists", {in, "-o", dir.path("there.wav")}, render::exitExists, "there.wav exists; add --overwrite"},
        {"outputs exist, all named",
         {in, "-o", dir.path("there.wav"), "--save-state", dir.path("there.state")},
         render::exitExists,
         "there.wav, " + dir.path("there.state") + " exist; add --overwrite to replace them"},
        {"--no-overwrite after --overwrite",
         {in, "-o", dir.path("there.wav"), "-y", "-n"},
         render::exitExists,
         "exists"},
        {"read-only output, even with --overwrite",
         {in, "-o", dir.path("locked.wav"), "--overwrite"},
         render::exitOutput,
         "locked.wav is read-only"},
        {"standard output in a format that seeks",
         {in, "-o", "-", "--format", "flac-24"},
         render::exitOutput,
         "cannot be written to standard output"},
        {"output folder missing", {in, "-o", dir.path("no/out.wav")}, render::exitOutput, "does not exist"},
        {"output is a folder", {in, "-o", dir.path("folder")}, render::exitOutput, "is a folder"},
        {"unknown format", {in, "-o", out, "--format", "mp9"}, render::exitUsage, "unknown format"},
        {"unknown extension",
         {in, "-o", dir.path("out.mp9")},
         render::exitUsage,
         "extension .mp9 (known: .wav .flac .aiff .aif .ogg"},
        {"no extension", {in, "-o", dir.path("out")}, render::exitUsage, "has no extension"},
        {"state over the audio output", {in, "-o", out, "--save-state", out}, render::exitOutput, "the same file"},
        {"no bundle", {in, "-o", out, "--plugin", dir.path("none.vst3")}, render::exitPlugin, "cannot load"},
        {"no factory export",
         {in, "-o", out, "--plugin", FAKE_MODULE_NO_FACTORY},
         render::exitPlugin,
         "does not export GetPluginFactory"},
        {"entry says no", {in, "-o", out, "--plugin", FAKE_MODULE_ENTRY_FALSE}, render::exitPlugin, "ModuleEntry of"},
        {"no audio effect",
         {in, "-o", out, "--plugin", FAKE_MODULE_NO_EFFECT},
         render::exitPlugin,
         "no audio effect class"},
        {"unknown parameter",
         {in, "-o", out, "--param", "Speed=3"},
         render::exitUnknownParam,
         "no parameter \"Speed\""},
        {"unknown automated parameter",
         {in, "-o", out, "--automate", "depth=0:1"},
         render::exitUnknownParam,
         "no parameter \"depth\""},
        {"value out of range", {in, "-o", out, "--rate", "50"}, render::exitUsage, "outside Rate's range"},
        {"set and automated",
         {in, "-o", out, "--rate", "2", "--automate", "rate=0:1"},
         render::exitUsage,
         "both set and automated"},
        {"malformed automation", {in, "-o", out, "--automate", "rate=0:1,x"}, render::exitAutomation, "point 2"},
        {"automation out of range",
         {in, "-o", out, "--automate", "feedback=0:0,1:150"},
         render::exitAutomation,
         "outside Feedback's range"},
        {"state too short",
         {in, "-o", out, "--load-state", dir.path("short.state")},
         render::exitState,
         "refused the component state (11 bytes)"},
        {"state with NaN", {in, "-o", out, "--load-state", dir.path("nan.state")}, render::exitState, "refused"},
        {"state too big",
         {in, "-o", out, "--load-state", dir.path("big.state")},
         render::exitState,
         "larger than 4096 bytes"},
        {"state missing", {in, "-o", out, "--load-state", dir.path("none.state")}, render::exitState, "cannot read"},
        {"preset for another plug-in",
         {in, "-o", out, "--load-preset", dir.path("wrong-id.vstpreset")},
         render::exitState,
         "wrong class ID"},
        {"preset truncated",
         {in, "-o", out, "--load-preset", dir.path("truncated.vstpreset")},
         render::exitState,
         "truncated chunk"},
        {"preset bad header",
         {in, "-o", out, "--load-preset", dir.path("bad-header.vstpreset")},
         render::exitState,
         "bad header"},
        {"preset state refused",
         {in, "-o", out, "--load-preset", dir.path("short-comp.vstpreset")},
         render::exitState,
         "refused the component state"},
        {"state target missing",
         {in, "-o", out, "--save-state", dir.path("no/s.state")},
         render::exitOutput,
         "does not exist"},
        {"preset target a folder", {"--save-preset", dir.path("folder")}, render::exitOutput, "is a folder"},
        {"output a device", {in, "-o", "/dev/null"}, render::exitOutput, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = runRender(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The message has to start with the program's name, not merely contain it.
        EXPECT_EQ(r.err.rfind("sweepcomb-render: ", 0), 0u) << r.err;
        // This matters most for the case that sends FLAC to standard output: it must be refused
        // before a single byte of audio goes there.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.files(), before);  // no output, no temporary file
        // The set of names would not show a file that was overwritten in place, so the contents
        // are compared as well.
        EXPECT_EQ(readBytes(dir.path("there.wav")), kept);
        EXPECT_EQ(readBytes(dir.path("locked.wav")), kept);
    }
}

// Replaces an existing file with each spelling of the flag and checks three things: the new bytes,
// the old permissions, and that the old file itself was not written into.
TEST(RenderCli, ReplacesAFileOnlyWhenAskedAndKeepsItsPermissions) {
    Scratch dir;
    writeWav(dir.path("in.wav"), testSignal(4800, 48000, 2), 1, 48000);
    ASSERT_EQ(runRender({dir.path("in.wav"), "-o", dir.path("ref.wav"), "--tail", "0", "-q"}).code, 0);
    writeBytes(dir.path("out.wav"), {'o', 'l', 'd'});
    // Read and write for the owner alone is narrower than the mode a new file commonly gets, so a
    // replacement that did not take over the old permissions would show.
    std::filesystem::permissions(dir.path("out.wav"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Keeps the old file reachable after its first name has moved on to the new one.
    std::filesystem::create_hard_link(dir.path("out.wav"), dir.path("other-name.wav"));
    // The second pass replaces the file that the first pass put there, so the permissions have to
    // survive two replacements.
    for (const char* flag : {"-y", "--overwrite"}) {
        SCOPED_TRACE(flag);
        RunResult r = runRender({dir.path("in.wav"), "-o", dir.path("out.wav"), "--tail", "0", "-q", flag});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readBytes(dir.path("out.wav")), readBytes(dir.path("ref.wav")));
        EXPECT_EQ(std::filesystem::status(dir.path("out.wav")).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Renamed into place, not written into the old file: another name of
    // the old file keeps the old bytes.
    EXPECT_EQ(readBytes(dir.path("other-name.wav")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // No temporary part is left beside the four expected files.
    EXPECT_EQ(dir.files(), (std::set<std::string>{"in.wav", "ref.wav", "out.wav", "other-name.wav"}));
}

// Waits until the render has made its temporary file, that is, is rendering.
bool rendering(const std::string& part) {
    // Waits at most 2000 times 5 ms, about 10 s, so a renderer that fails to start cannot hang the
    // tests.
    for (int i = 0; i < 2000 && !std::filesystem::exists(part); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Looks once more, so that running out of time is reported as false.
    return std::filesystem::exists(part);
}

TEST(RenderCli, AStoppedRenderLeavesNothingAndAKilledOneAPlainlyNamedPart) {
    struct Case {
        int signal;
        int code;
    };
    // Left to their default action, the first twelve signals would end the process on the spot
    // with its part still on disk, so the renderer has to catch each of them to clean up. SIGKILL
    // cannot be caught; waitRender reports such a death as 128 plus the signal's number, 137 here.
    const Case cases[] = {
        {SIGINT, render::exitInterrupted},  {SIGTERM, render::exitInterrupted}, {SIGHUP, render::exitInterrupted},
        {SIGPIPE, render::exitInterrupted}, {SIGQUIT, render::exitInterrupted}, {SIGUSR1, render::exitInterrupted},
        {SIGUSR2, render::exitInterrupted}, {SIGALRM, render::exitInterrupted}, {SIGVTALRM, render::exitInterrupted},
        {SIGPROF, render::exitInterrupted}, {SIGXCPU, render::exitInterrupted}, {SIGXFSZ, render::exitInterrupted},
        {SIGKILL, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        Scratch dir;
        // One-frame blocks and an hour of tail make sure the render is not done before the signal
        // arrives.
        int pid = startRender({"-o", dir.path("long.wav"), "--block", "1", "--tail", "3600", "--quiet"});
        // The name starts with a dot, holds the output's name and the process ID, and ends in
        // .part, so two renders to the same output do not share a part and a leftover is not taken
        // for a finished file.
        const std::string part = dir.path(".long.wav.sweepcomb-render-" + std::to_string(pid) + ".part");
        // A signal sent before the part exists would leave an empty folder whatever the renderer
        // does, and the case would prove nothing.
        ASSERT_TRUE(rendering(part));
        kill(pid, c.signal);
        EXPECT_EQ(waitRender(pid), c.code);
        // After SIGKILL nobody can clean up, but the leftover still has the part's name: long.wav
        // itself does not appear until a render is complete.
        if (c.signal == SIGKILL)
            EXPECT_EQ(dir.files(), std::set<std::string>{std::filesystem::path(part).filename().string()});
        else EXPECT_TRUE(dir.files().empty());
    }
}

TEST(RenderCli, KeepsAHangUpIgnoredAsItsCallerAsked) {
    // As under nohup: SIGHUP ignored when the renderer starts.
    Scratch dir;
    struct sigaction ignore {
    }, old{};
    // An ignored signal stays ignored across fork and exec, unlike a handler, so the renderer
    // starts with SIGHUP ignored just as nohup would start it.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &old);
    int pid = startRender({"-o", dir.path("out.wav"), "--block", "1", "--tail", "1", "--quiet"});
    // Restored as soon as the child is started, so that the test process and later tests keep
    // their own setting.
    sigaction(SIGHUP, &old, nullptr);
    ASSERT_TRUE(rendering(dir.path(".out.wav.sweepcomb-render-" + std::to_string(pid) + ".part")));
    // A renderer that installed its handler without looking at the inherited setting would stop
    // here with exitInterrupted instead of finishing its second of tail.
    kill(pid, SIGHUP);
    EXPECT_EQ(waitRender(pid), 0);
    EXPECT_EQ(dir.files(), std::set<std::string>{"out.wav"});
}

// Uses a stereo file with the same signal in both channels, so any difference between the output
// channels comes from the processing. Three renders are compared: with a spread of 90 degrees,
// without spread, and a mono one with silence in front.
TEST(RenderCli, ChannelsGetTheirOwnProcessorAndSpreadShiftsTheLfo) {
    Scratch dir;
    const int rate = 48000;
    std::vector<float> mono = testSignal(9600, rate, 7);
    std::vector<float> stereo;
    for (float v : mono) stereo.insert(stereo.end(), {v, v});
    writeWav(dir.path("stereo.wav"), stereo, 2, rate);

    // Channel 1 at 90 degrees equals a mono render of the signal after a
    // quarter cycle of silence, from then on.
    const std::int64_t pre = render::prerollFrames(1, 90, 2.0, rate);
    // At 2 Hz a cycle is 24000 frames at 48000 Hz, and 90 of 360 degrees are a quarter of it.
    ASSERT_EQ(pre, 6000);
    std::vector<float> padded(static_cast<std::size_t>(pre), 0.0f);
    padded.insert(padded.end(), mono.begin(), mono.end());
    writeWav(dir.path("padded.wav"), padded, 1, rate);
    // With one-frame blocks the block boundaries fall on the same frames of the signal in all
    // three renders, whether or not 6000 frames of silence come first.
    const std::vector<std::string> settings = {"--rate",  "2", "--amount", "80", "--feedback", "50",
                                               "--block", "1", "--tail",   "0",  "--quiet"};
    auto with = [&](std::vector<std::string> a) {
        a.insert(a.end(), settings.begin(), settings.end());
        return a;
    };
    ASSERT_EQ(runRender(with({dir.path("stereo.wav"), "-o", dir.path("spread.wav"), "--spread", "90"})).code, 0);
    ASSERT_EQ(runRender(with({dir.path("stereo.wav"), "-o", dir.path("same.wav")})).code, 0);
    ASSERT_EQ(runRender(with({dir.path("padded.wav"), "-o", dir.path("padded-out.wav")})).code, 0);
    int channels = 0;
    std::vector<float> spread = readWav(dir.path("spread.wav"), &channels);
    std::vector<float> same = readWav(dir.path("same.wav"));
    std::vector<float> ref = readWav(dir.path("padded-out.wav"));
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(spread.size(), stereo.size());
    // Differences are counted rather than checked sample by sample, so a failure gives one number
    // instead of thousands of lines.
    std::size_t sameDiffer = 0, shiftedDiffer = 0, leftDiffer = 0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // The samples are interleaved, channel 0 at 2i and channel 1 at 2i + 1. Bits are compared,
        // not values, so even a difference in the last place or in the sign of zero counts.
        sameDiffer += bitsOf(same[2 * i]) != bitsOf(same[2 * i + 1]);
        leftDiffer += bitsOf(spread[2 * i]) != bitsOf(same[2 * i]);
        // Frame i of the signal sits at 6000 + i in the padded render, after the silence that
        // moved the LFO on by a quarter cycle.
        shiftedDiffer += bitsOf(spread[2 * i + 1]) != bitsOf(ref[static_cast<std::size_t>(pre) + i]);
    }
    EXPECT_EQ(sameDiffer, 0u);     // no spread: the channels agree
    EXPECT_EQ(leftDiffer, 0u);     // channel 0 starts at phase 0 either way
    EXPECT_EQ(shiftedDiffer, 0u);  // channel 1 is the padded render
}

TEST(RenderCli, MixBlendsInTheHostAndTailRingsOut) {
    Scratch dir;
    const int rate = 44100;
    std::vector<float> x = testSignal(4410, rate, 3);
    writeWav(dir.path("in.wav"), x, 1, rate);
    // Renders the same input at 90 % Feedback with the extra options added and hands back the
    // samples, so the results differ only by those options.
    auto render = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> a = {dir.path("in.wav"), "-o", dir.path(name), "--feedback", "90", "--quiet"};
        a.insert(a.end(), extra.begin(), extra.end());
        RunResult r = runRender(a);
        EXPECT_EQ(r.code, 0) << r.err;
        return readWav(dir.path(name));
    };
    std::vector<float> wet = render("wet.wav", {"--tail", "0"});
    std::vector<float> half = render("half.wav", {"--tail", "0", "--mix", "25"});
    ASSERT_EQ(wet.size(), x.size());
    ASSERT_EQ(half.size(), x.size());
    std::size_t differ = 0;
    // The comparison is bit for bit, so this expression has to round as the renderer's does: wet
    // times 0.25 plus dry times 0.75, in float. Both factors are exact in binary.
    for (std::size_t i = 0; i < x.size(); ++i) differ += bitsOf(half[i]) != bitsOf(wet[i] * 0.25f + x[i] * 0.75f);
    EXPECT_EQ(differ, 0u);

    std::vector<float> fixed = render("fixed.wav", {"--tail", "0.5"});
    // Half a second at 44100 Hz is 22050 frames, whatever the signal does by then.
    EXPECT_EQ(fixed.size(), x.size() + 22050);

    // Until silent: longer than the input, the end below -120 dBFS for 10 ms
    // and the signal still audible just before that.
    std::vector<float> tail = render("tail.wav", {});
    // 441 frames are 10 ms at 44100 Hz, so the file must hold more than the input and the silent
    // stretch that ends it.
    ASSERT_GT(tail.size(), x.size() + 441);
    const std::size_t quiet = 441;
    for (std::size_t i = tail.size() - quiet; i < tail.size(); ++i) ASSERT_LT(std::fabs(tail[i]), 1e-6f) << i;
    float before = 0;
    // This window ends 71 frames before the silent stretch (512 less 441), which leaves some
    // slack. A sample at or above 1e-6 in it shows that the render stopped soon after the sound
    // died away and did not run on.
    for (std::size_t i = tail.size() - 2000; i < tail.size() - 512; ++i) before = std::max(before, std::fabs(tail[i]));
    EXPECT_GE(before, 1e-6f);
    EXPECT_LT(tail.size(), x.size() + static_cast<std::size_t>(rate));  // 90 % feedback at 1 ms dies in well under 1 s
}

TEST(RenderCli, WritesTheFormatAskedFor) {
    Scratch dir;
    writeWav(dir.path("in.wav"), testSignal(4800, 48000, 5), 1, 48000);
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;
    // A container and sample format that no output extension without --format leads to from a WAV
    // name, so the "input" case can be told from the default.
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    {
        std::vector<float> x = testSignal(4800, 48000, 6);
        SNDFILE* f = sf_open(dir.path("in.aiff").c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
        // Closing completes the file, header included, before the renderer reads it.
        sf_close(f);
    }
    struct Case {
        std::string input, output, format;
        int expected;
    };
    const int floatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // An empty format means that --format is not given. Then the output's extension decides, in
    // either case of letters, and the input's format plays no part: in.aiff to out.wav gives a
    // float WAV. With --format the name no longer counts, so out may lack an extension and out.wav
    // may hold Ogg or AIFF data.
    const Case cases[] = {
        {"in.wav", "out.wav", "", floatWav},
        {"in.wav", "out.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"in.wav", "out.aif", "", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"in.wav", "out.AIFF", "", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"in.wav", "out.ogg", "", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"in.wav", "out.caf", "", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        {"in.wav", "out.w64", "", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
        {"in.wav", "out.rf64", "", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"in.wav", "out.mp3", "", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"in.wav", "out.flac", "wav-16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},  // --format wins
        {"in.wav", "out", "flac-16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.wav", "out.wav", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"in.aiff", "out.wav", "input", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"in.aiff", "out.wav", "", floatWav},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " -> " + c.output + " " + c.format);
        std::vector<std::string> args = {dir.path(c.input), "-o", dir.path(c.output), "--quiet"};
        if (!c.format.empty()) args.insert(args.end(), {"--format", c.format});
        RunResult r = runRender(args);
        ASSERT_EQ(r.code, 0) << r.err;
        int format = 0, rate = 0;
        readWav(dir.path(c.output), nullptr, &rate, &format);
        // The format is read back from the file itself, so a name that does not match its contents
        // cannot mislead the check.
        EXPECT_EQ(format, c.expected);
        EXPECT_EQ(rate, 48000);
        // Several cases write out.wav or out.flac again, and without --overwrite a file still
        // there would end the next one with exitExists.
        std::filesystem::remove(dir.path(c.output));
    }
}

TEST(RenderCli, SaysWhatItDidUnlessQuiet) {
    Scratch dir;
    // No input is named, so the renderer supplies a signal of its own, and the rate and channel
    // count have to come from the options.
    RunResult r = runRender({"-o", dir.path("demo.wav"), "--sample-rate", "44100", "--channels", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("demo.wav: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 ch, 44100 Hz"), std::string::npos) << r.err;
    // The minus sign is part of the match: the peak has to lie below 0 dBFS.
    EXPECT_NE(r.err.find("x realtime, peak -"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" dBFS"), std::string::npos) << r.err;
    int channels = 0, rate = 0;
    std::vector<float> demo = readWav(dir.path("demo.wav"), &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    // The samples of both channels are counted together, so six seconds make at least 2 * 6 *
    // 44100 = 529200.
    EXPECT_GE(demo.size(), 2u * 6 * 44100);

    r = runRender({"-o", dir.path("quiet.wav"), "--quiet"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
}

}  // namespace

namespace {

// First writes through a symbolic link, then tries to reach the input under other names, as audio,
// state and preset target.
TEST(RenderCli, WritesThroughALinkButNeverOverItsInput) {
    Scratch dir;
    std::vector<float> x = testSignal(4800, 48000, 9);
    writeWav(dir.path("in.wav"), x, 1, 48000);
    ASSERT_EQ(runRender({dir.path("in.wav"), "-o", dir.path("ref.wav"), "--tail", "0", "--quiet"}).code, 0);
    const std::vector<std::uint8_t> ref = readBytes(dir.path("ref.wav"));

    // The target exists already, if empty, so the render through the link needs -y.
    writeBytes(dir.path("target.wav"), {});
    std::filesystem::create_symlink("target.wav", dir.path("link.wav"));
    ASSERT_EQ(runRender({dir.path("in.wav"), "-o", dir.path("link.wav"), "--tail", "0", "--quiet", "-y"}).code, 0);
    // Replacing the link itself would also give link.wav the right contents; only the link's
    // survival and the target's bytes show that the target was replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.wav")));
    EXPECT_EQ(readBytes(dir.path("target.wav")), ref);

    // The input, however the output names it.
    std::filesystem::create_symlink("in.wav", dir.path("in-link.wav"));
    std::filesystem::create_hard_link(dir.path("in.wav"), dir.path("in-hard.wav"));
    const std::vector<std::uint8_t> input = readBytes(dir.path("in.wav"));
    const std::set<std::string> before = dir.files();
    const std::string cwd = std::filesystem::current_path().string();
    // The renderer inherits this folder, which gives relative names such as ./in.wav their
    // meaning. It belongs to the whole test process, so it has to be set back below.
    std::filesystem::current_path(dir.path(""));
    struct Case {
        const char* what;
        std::string in, out;
        std::vector<std::string> extra;
    };
    // None of these passes --overwrite, yet the code expected is exitOutput and not exitExists:
    // that a target is the input counts before the question whether it exists. In the last two the
    // audio output, ok.wav, is harmless, and the state or preset alone must stop the run.
    const Case cases[] = {
        {"the same name", "in.wav", "in.wav", {}},
        {"./ before it", "in.wav", "./in.wav", {}},
        {"an absolute path", "in.wav", dir.path("in.wav"), {}},
        {"a symbolic link to it", "in.wav", "in-link.wav", {}},
        {"a hard link to it", "in.wav", "in-hard.wav", {}},
        {"the input through a link", "in-link.wav", "in.wav", {}},
        {"a state file", "in.wav", "ok.wav", {"--save-state", "./in.wav"}},
        {"a preset file", "in.wav", "ok.wav", {"--save-preset", "in-hard.wav"}},
    };
    // The checks in this loop are EXPECT and not ASSERT, which would return from the test and skip
    // the line that restores the working folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {c.in, "-o", c.out, "--quiet"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = runRender(args);
        EXPECT_EQ(r.code, render::exitOutput);
        EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir.path("in.wav")), input);
        // This also shows that ok.wav was not written before the bad state or preset target was
        // noticed.
        EXPECT_EQ(dir.files(), before);
    }
    std::filesystem::current_path(cwd);
}

}  // namespace
