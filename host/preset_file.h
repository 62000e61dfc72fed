// VST 3 preset files (.vstpreset): a 48-byte header naming the processor
// class, the chunks back to back, and a chunk list at the end.
//
// Files come from anywhere: the reader bounds every length and checks every
// offset against the file before it touches a byte, and says what was wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Largest preset file read; our component state is 12 bytes.
inline constexpr std::size_t presetMaxFileSize = 1u << 20;
// Readers keep at most this many list entries and ignore the rest.
inline constexpr std::int32_t presetMaxEntries = 128;

// The 32 upper-case hex digits of a 16-byte class ID as stored in memory on
// this platform: its four published words, so the text is the same on every
// platform for the same declared ID.
std::string presetClassIdText(const char cid[16]);

struct PresetChunks {
    std::vector<std::uint8_t> component;  // the Comp chunk
    bool hasController = false;
    std::vector<std::uint8_t> controller;  // the Cont chunk, when present
};

// The whole file: header, Comp, then Cont when given, then the list.
std::vector<std::uint8_t> presetWrite(const char cid[16], const std::vector<std::uint8_t>& component,
                                      const std::vector<std::uint8_t>* controller = nullptr);

// Reads a preset for the processor class cid. On refusal returns false,
// leaves out unchanged and puts the reason in error.
bool presetRead(const std::uint8_t* data, std::size_t size, const char cid[16], PresetChunks& out, std::string& error);

}  // namespace host
