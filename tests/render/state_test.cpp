// States and presets made on the command line come back as they went out,
// and the factory presets are what their names promise.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "host/preset_file.h"
#include "run_render.h"
#include "tests/state_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The value the processor keeps for a plain value sent as normalized.
float kept(int record, double plain) {
    const ParameterInData& r = parameterInData[record];
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, parameterMapToNormalized(r, plain))));
}

TEST(RenderState, SavedStatesAndPresetsRoundTrip) {
    Scratch dir;
    RunResult r = runRender({"--rate", "3.5", "--amount", "20", "--feedback", "-60", "--save-state",
                             dir.path("a.state"), "--save-preset", dir.path("a.vstpreset")});
    ASSERT_EQ(r.code, 0) << r.err;
    const Bytes state = readBytes(dir.path("a.state"));
    EXPECT_EQ(state, stateBytes(kept(0, 3.5), kept(1, 20), kept(2, -60)));
    // The preset is the state in the file layout hosts use, and nothing else.
    EXPECT_EQ(readBytes(dir.path("a.vstpreset")), host::presetWrite(dataPluginCID.bytes, state));

    // Loaded back, through the processor and out again: the same bytes.
    ASSERT_EQ(runRender({"--load-state", dir.path("a.state"), "--save-state", dir.path("b.state"), "--save-preset",
                         dir.path("b.vstpreset")})
                  .code,
              0);
    EXPECT_EQ(readBytes(dir.path("b.state")), state);
    ASSERT_EQ(runRender({"--load-preset", dir.path("b.vstpreset"), "--save-state", dir.path("c.state")}).code, 0);
    EXPECT_EQ(readBytes(dir.path("c.state")), state);

    // The controller is told the loaded state too: its text shows it (and
    // truncates: 3.5 comes back from the logarithmic mapping a hair low).
    r = runRender({"--load-preset", dir.path("a.vstpreset"), "--list-params"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("0x6840f1e0  Rate        Hz      0.01 to 20 Hz           1.00      3.49"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Amount"), std::string::npos);
    EXPECT_NE(r.out.find("20.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-60.00"), std::string::npos) << r.out;

    // Settings on top of a loaded state change only what they name.
    ASSERT_EQ(
        runRender({"--load-state", dir.path("a.state"), "--amount", "75", "--save-state", dir.path("d.state")}).code,
        0);
    EXPECT_EQ(readBytes(dir.path("d.state")), stateBytes(kept(0, 3.5), kept(1, 75), kept(2, -60)));
}

TEST(RenderState, ListsTheParametersWithTheControllersText) {
    RunResult r = runRender({"--list-params"});
    ASSERT_EQ(r.code, 0) << r.err;
    const char* lines[] = {
        "0x6840f1e0  Rate        Hz      0.01 to 20 Hz           1.00      1.00",
        "0x38f50098  Amount      %       0 to 100 %              50.00     50.00",
        "0x3f974705  Feedback    %       -99.9 to 99.9 %         0.00      0.00",
    };
    for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
}

TEST(RenderState, FactoryPresetsLoadByNameAndHoldTheirSettings) {
    // Every line of the list became a preset holding that line's values, and
    // its bare name finds it (the renderer of a build looks in that build's
    // presets after the preset folders), with or without the extension.
    std::ifstream list(SWEEPCOMB_PRESET_LIST);
    Scratch dir;
    int presets = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string item; std::getline(ss, item, '|');) {
            item.erase(0, item.find_first_not_of(' '));
            item.erase(item.find_last_not_of(' ') + 1);
            f.push_back(item);
        }
        ASSERT_EQ(f.size(), 4u) << line;
        SCOPED_TRACE(f[0]);
        for (const std::string& given : {f[0], f[0] + ".vstpreset"}) {
            RunResult r = runRender({"--load-preset", given, "--save-state", dir.path("s"), "--overwrite"});
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(readBytes(dir.path("s")),
                      stateBytes(kept(0, std::stod(f[1])), kept(1, std::stod(f[2])), kept(2, std::stod(f[3]))));
        }
        ++presets;
    }
    EXPECT_GE(presets, 6);
}

TEST(RenderState, PresetsByNameComeFromTheFoldersInTheirOrder) {
    // A user's preset of a factory preset's name wins over it, as in a host;
    // a name found nowhere says where it was looked for.
    Scratch dir;
    const std::string home = dir.path("home");
    const std::string user = home + "/.vst3/presets/Vormaxel/Dravenholt flanger example";
    std::filesystem::create_directories(user);
    const Bytes mine = stateBytes(7.0f, 10.0f, 20.0f);
    writeBytes(user + "/Fast metallic.vstpreset", host::presetWrite(dataPluginCID.bytes, mine));
    writeBytes(user + "/Mine.vstpreset", host::presetWrite(dataPluginCID.bytes, mine));

    RunResult r = runRenderIn(home, {"--list-presets"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Fast metallic\t" + user + "/Fast metallic.vstpreset\nMine\t", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nSlow jet sweep\t" + std::string(SWEEPCOMB_PRESETS) + "/Slow jet sweep.vstpreset\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(std::string(SWEEPCOMB_PRESETS) + "/Fast metallic"), std::string::npos) << r.out;

    ASSERT_EQ(runRenderIn(home, {"--load-preset", "Fast metallic", "--save-state", dir.path("s")}).code, 0);
    EXPECT_EQ(readBytes(dir.path("s")), mine);

    r = runRenderIn(home, {"--load-preset", "Nothing like it", "--save-state", dir.path("t")});
    EXPECT_EQ(r.code, 8);
    EXPECT_NE(r.err.find("no preset \"Nothing like it\": not a file, and not in the preset folders (" + user + ", "),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("t")));
}

}  // namespace
