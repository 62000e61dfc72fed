// States on disk outlive every version: the factory presets as an earlier
// version wrote them (tests/processor/stored/) load, save back to the same
// 12 bytes, and are what this build's renderer writes, byte for byte.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/memory_stream.h"
#include "host/preset_file.h"
#include "processor_fixture.h"
#include "tests/state_bytes.h"

using namespace testing_processor;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<fs::path> storedPresets() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(SWEEPCOMB_STORED_PRESETS)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(StoredState, EarlierPresetsLoadAndSaveTheSameBytes) {
    const auto files = storedPresets();
    ASSERT_EQ(files.size(), 6u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const Bytes bytes = readFile(file);
        host::PresetChunks chunks;
        std::string error;
        ASSERT_TRUE(host::presetRead(bytes.data(), bytes.size(), dataPluginCID.bytes, chunks, error)) << error;
        ASSERT_EQ(chunks.component.size(), stateSize);

        Processor pr;
        ASSERT_EQ(pr.initialize(), kResultOk);
        host::MemoryStream in(chunks.component);
        ASSERT_EQ(pr.setState(in.stream()), kResultOk);
        host::MemoryStream out;
        ASSERT_EQ(pr.getState(out.stream()), kResultOk);
        EXPECT_EQ(out.data, chunks.component);
    }
    // One decoded by hand, so that the codec is not only held to itself:
    // Fast metallic is Rate 6 Hz, Amount 35 %, Feedback 85 %.
    const Bytes fast = readFile(fs::path(SWEEPCOMB_STORED_PRESETS) / "Fast metallic.vstpreset");
    ASSERT_GE(fast.size(), 0x3Cu);
    EXPECT_EQ(Bytes(fast.begin() + 0x30, fast.begin() + 0x3C),
              (Bytes{0x00, 0x00, 0xC0, 0x40, 0x00, 0x00, 0x0C, 0x42, 0x00, 0x00, 0xAA, 0x42}));
    EXPECT_EQ(stateBytes(6.0f, 35.0f, 85.0f), Bytes(fast.begin() + 0x30, fast.begin() + 0x3C));
}

#ifdef SWEEPCOMB_BUILT_PRESETS
TEST(StoredState, TheBuildWritesTheStoredPresetsByteForByte) {
    // The folder is also the build's own for presets/ (its rules, the stereo
    // writer): only the presets count.
    std::vector<fs::path> built;
    for (const auto& e : fs::directory_iterator(SWEEPCOMB_BUILT_PRESETS)) {
        if (e.path().extension() == ".vstpreset") built.push_back(e.path().filename());
    }
    std::sort(built.begin(), built.end());
    std::vector<fs::path> stored;
    for (const fs::path& p : storedPresets()) stored.push_back(p.filename());
    ASSERT_EQ(built, stored) << "a factory preset was added or renamed: store the earlier version's file too";
    for (const fs::path& name : stored) {
        SCOPED_TRACE(name.string());
        EXPECT_EQ(readFile(fs::path(SWEEPCOMB_BUILT_PRESETS) / name),
                  readFile(fs::path(SWEEPCOMB_STORED_PRESETS) / name));
    }
}
#endif
