// .vstpreset files: the exact bytes hosts write and read, and every way a
// file from elsewhere can be wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/descriptions.h"
#include "host/preset_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// All sixteen bytes of this ID differ, so a swapped byte or word shows up both in its text and in
// the file.
const vst3::Uid exampleCid = vst3::makeUid(0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF);
const Bytes defaults = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00};

// The 88-byte file of a 12-byte state without a controller chunk, as
// hosts write it.
const Bytes example88 = {0x56, 0x53, 0x54, 0x33, 0x01, 0x00, 0x00, 0x00, 0x30, 0x30, 0x31, 0x31, 0x32, 0x32, 0x33,
                         0x33, 0x34, 0x34, 0x35, 0x35, 0x36, 0x36, 0x37, 0x37, 0x38, 0x38, 0x39, 0x39, 0x41, 0x41,
                         0x42, 0x42, 0x43, 0x43, 0x44, 0x44, 0x45, 0x45, 0x46, 0x46, 0x3c, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00,
                         0x4c, 0x69, 0x73, 0x74, 0x01, 0x00, 0x00, 0x00, 0x43, 0x6f, 0x6d, 0x70, 0x30, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Overwrites n bytes from at on with v, lowest byte first: putLE(b, 0x40, 3, 4) leaves 03 00 00 00
// there. Nothing is appended, so b must already hold at + n bytes.
void putLE(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Checks the text and not the raw bytes: the ID must come out as the words given to makeUid, first
// word first, in capital hex digits.
TEST(PresetFile, ClassIdTextIsTheFourWordsOnEveryPlatform) {
    EXPECT_EQ(host::presetClassIdText(exampleCid.bytes), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(host::presetClassIdText(dataPluginCID.bytes), "5EC0B1A73F1D4C2E9A6B7D110C4E2F83");
}

TEST(PresetFile, WritesTheBytesHostsWrite) {
    EXPECT_EQ(host::presetWrite(exampleCid.bytes, defaults), example88);

    // With an empty controller chunk: the same 60 bytes, then two entries.
    Bytes empty;
    // A pointer to an empty vector still asks for a controller entry, unlike the call above that
    // passes none. The second entry takes 4 bytes of ID, 8 of offset and 8 of size, and the chunk
    // itself none: 88 + 20 = 108.
    Bytes file = host::presetWrite(exampleCid.bytes, defaults, &empty);
    ASSERT_EQ(file.size(), 108u);
    // Up to 0x40 the comparison also covers the List mark and the list offset in the header, which
    // stays 60 because the empty chunk puts nothing before the list.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 0x40), Bytes(example88.begin(), example88.begin() + 0x40));
    // Count 2, then Comp at 48 with 12 bytes and Cont at 48 + 12 = 60 with none, so its offset is
    // also where the list starts.
    const Bytes tail = {0x02, 0x00, 0x00, 0x00, 'C', 'o', 'm',  'p', 0x30, 0, 0, 0, 0, 0, 0, 0, 0x0c, 0, 0, 0, 0, 0,
                        0,    0,    'C',  'o',  'n', 't', 0x3c, 0,   0,    0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 0x40, file.end()), tail);
}

TEST(PresetFile, ReadsBackWhatItWrote) {
    // Differs from the component state in length and content, so a reader or writer that mixes up
    // the two chunks fails here.
    Bytes own = {1, 2, 3};
    Bytes file = host::presetWrite(dataPluginCID.bytes, defaults, &own);
    host::PresetChunks chunks;
    std::string error;
    ASSERT_TRUE(host::presetRead(file.data(), file.size(), dataPluginCID.bytes, chunks, error)) << error;
    EXPECT_EQ(chunks.component, defaults);
    EXPECT_TRUE(chunks.hasController);
    EXPECT_EQ(chunks.controller, own);
}

TEST(PresetFile, ReadsWhatOtherWritersMayWrite) {
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes lower = example88;
    // Bytes 8 to 39 are the 32 characters of the class ID; tolower leaves the digits alone and
    // changes A to F.
    for (std::size_t i = 8; i < 40; ++i) lower[i] = static_cast<std::uint8_t>(std::tolower(lower[i]));
    Bytes trailing = example88;
    trailing.insert(trailing.end(), {9, 9, 9});
    Bytes extraCount = example88;  // says 3 entries, holds 1: the rest is ignored
    putLE(extraCount, 0x40, 3, 4);
    Bytes version0 = example88;
    putLE(version0, 4, 0, 4);
    // The list before the data: header, list (28 bytes), then the state.
    Bytes listFirst(example88.begin(), example88.begin() + 48);
    putLE(listFirst, 40, 48, 8);
    listFirst.insert(listFirst.end(), example88.begin() + 0x3C, example88.end());
    // In the moved list the offset field follows the mark, the count and the entry ID, 4 bytes
    // each, hence 48 + 12. The state now starts at 48 + 28 = 76, and its size field still says 12.
    putLE(listFirst, 48 + 12, 48 + 28, 8);
    listFirst.insert(listFirst.end(), defaults.begin(), defaults.end());

    for (const Case& c : {Case{"lower-case class ID", lower}, Case{"bytes after the list", trailing},
                          Case{"count beyond the entries present", extraCount}, Case{"version 0", version0},
                          Case{"list before the data", listFirst}}) {
        SCOPED_TRACE(c.what);
        // Made anew for each file, so a component or flag left from the previous one cannot
        // satisfy the checks.
        host::PresetChunks chunks;
        std::string error;
        ASSERT_TRUE(host::presetRead(c.file.data(), c.file.size(), exampleCid.bytes, chunks, error)) << error;
        EXPECT_EQ(chunks.component, defaults);
        EXPECT_FALSE(chunks.hasController);
    }
}

TEST(PresetFile, RefusesBrokenFilesWithTheReason) {
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // Each change is made to a fresh copy of the good file, so a case built this way has that one
    // fault and its message can be tied to it.
    auto with = [](auto change) {
        Bytes b = example88;
        change(b);
        return b;
    };
    // The numbers sit at the edges of the checks. List offset 84 leaves 4 of the 88 bytes, enough
    // for the mark but not for the count. A file of 87 bytes holds 19 of its entry's 20, which
    // counts as no entry. '1' at byte 8 is still a hex digit, so the ID is well formed but
    // different. A Comp size of ~0 added to offset 48 wraps to 47 in unsigned 64-bit arithmetic,
    // so comparing that sum with the file size would not catch it.
    const Case cases[] = {
        {"empty file", {}, "bad header"},
        {"no magic", with([](Bytes& b) { b[0] = 'v'; }), "bad header"},
        {"header cut short", Bytes(example88.begin(), example88.begin() + 30), "bad header"},
        {"class ID not hex", with([](Bytes& b) { b[10] = 'G'; }), "not 32 hex digits"},
        {"class ID with a NUL", with([](Bytes& b) { b[39] = 0; }), "not 32 hex digits"},
        {"wrong class ID", with([](Bytes& b) { b[8] = '1'; }), "wrong class ID"},
        {"list offset 0", with([](Bytes& b) { putLE(b, 40, 0, 8); }), "chunk list offset"},
        {"list offset past the end", with([](Bytes& b) { putLE(b, 40, 1000, 8); }), "chunk list offset"},
        {"list offset negative", with([](Bytes& b) { putLE(b, 40, ~0ull, 8); }), "chunk list offset"},
        {"list too close to the end", with([](Bytes& b) { putLE(b, 40, 84, 8); }), "chunk list offset"},
        {"no List mark", with([](Bytes& b) { b[0x3C] = 'l'; }), "no List mark"},
        {"no entries", with([](Bytes& b) { putLE(b, 0x40, 0, 4); }), "no entries"},
        {"negative count", with([](Bytes& b) { putLE(b, 0x40, 0xFFFFFFFFu, 4); }), "no entries"},
        {"entry cut off", Bytes(example88.begin(), example88.end() - 1), "no entries"},
        {"no Comp entry", with([](Bytes& b) { b[0x44] = 'X'; }), "no Comp entry"},
        {"Comp runs past the end", with([](Bytes& b) { putLE(b, 0x50, 13 + 88, 8); }), "truncated chunk"},
        {"Comp size negative", with([](Bytes& b) { putLE(b, 0x50, ~0ull, 8); }), "truncated chunk"},
        {"Comp offset past the end", with([](Bytes& b) { putLE(b, 0x48, 89, 8); }), "truncated chunk"},
        {"Comp offset huge", with([](Bytes& b) { putLE(b, 0x48, 1ull << 62, 8); }), "truncated chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::PresetChunks chunks;
        // A value no file here contains, so that a failed read which clears or partly fills the
        // chunks is noticed.
        chunks.component = {7};
        std::string error;
        EXPECT_FALSE(host::presetRead(c.file.data(), c.file.size(), exampleCid.bytes, chunks, error));
        // The message is searched for as a part of the error, which may say more around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(chunks.component, Bytes{7});  // left unchanged
    }
}

TEST(PresetFile, RefusesOversizedFilesBeforeReadingThem) {
    // One byte over the limit, and otherwise a good file: bytes after the list are accepted in the
    // test above, so size alone is the reason to refuse it.
    Bytes big = example88;
    big.resize(host::presetMaxFileSize + 1);
    host::PresetChunks chunks;
    std::string error;
    EXPECT_FALSE(host::presetRead(big.data(), big.size(), exampleCid.bytes, chunks, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
