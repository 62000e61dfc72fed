/*
 * Builds and parses preset files in memory. presetWrite appends the chunks behind the header while
 * noting their offsets, then adds the list and patches its position into the header. presetRead
 * goes from header to list to chunks and checks each range against the file size before using it.
 * Both take the class ID's text from presetClassIdText, so writer and reader agree on it, and
 * integers go through the LE helpers whatever the platform's byte order.
 */
#include "host/preset_file.h"

#include <cstring>

#include "vst3/base.h"

namespace host {

namespace {

// Four bytes of mark, a four-byte number, 32 digits of class ID and the eight-byte list offset,
// which therefore sits at byte 40.
constexpr std::size_t headerSize = 48;
constexpr std::size_t listHeaderSize = 8;
constexpr std::size_t entrySize = 20;

// Where each byte of the words' big-endian text lands in a stored ID: the
// ID built from the words 00010203 04050607 ... holds at memory position i
// the index of the text byte found there. makeUid stays the one place that
// knows the platform's byte order.
constexpr vst3::Uid byteOrderProbe = vst3::makeUid(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);

void putLE(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void patchLE(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Starts at the highest byte, so each shift makes room for the next lower one: 3C 00 gives 60. The
// caller must have checked that the bytes at p exist.
std::uint64_t getLE(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

int hexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A printable rendering of untrusted header bytes for messages.
std::string printable(const std::uint8_t* p, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?');
    return s;
}

}  // namespace

std::string presetClassIdText(const char cid[16]) {
    static const char digits[] = "0123456789ABCDEF";
    std::uint8_t text[16] = {};
    // Undoes the platform's storage order. Where a word is stored low byte first, probe byte 0
    // holds 3, so cid[0] becomes text byte 3, which is digits 6 and 7 counted from 0.
    for (int i = 0; i < 16; ++i)
        text[static_cast<std::uint8_t>(byteOrderProbe.bytes[i])] = static_cast<std::uint8_t>(cid[i]);
    std::string s;
    for (std::uint8_t b : text) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

std::vector<std::uint8_t> presetWrite(const char cid[16], const std::vector<std::uint8_t>& component,
                                      const std::vector<std::uint8_t>* controller) {
    std::vector<std::uint8_t> out{'V', 'S', 'T', '3'};
    putLE(out, 1, 4);
    std::string id = presetClassIdText(cid);
    out.insert(out.end(), id.begin(), id.end());
    putLE(out, 0, 8);  // list offset, patched below

    struct Entry {
        const char* id;
        std::uint64_t offset, size;
    } entries[2];
    int n = 0;
    // The offset is taken before the append, so it marks the chunk's first byte. A 12-byte
    // component with no controller sits at 48, the list at 60, and the file ends at 88.
    entries[n++] = {"Comp", out.size(), component.size()};
    out.insert(out.end(), component.begin(), component.end());
    // An empty controller state still gets an entry, of size 0, which presetRead reports as
    // present; a null pointer leaves the entry out.
    if (controller != nullptr) {
        entries[n++] = {"Cont", out.size(), controller->size()};
        out.insert(out.end(), controller->begin(), controller->end());
    }

    patchLE(out, 40, out.size(), 8);
    out.insert(out.end(), {'L', 'i', 's', 't'});
    putLE(out, static_cast<std::uint64_t>(n), 4);
    for (int k = 0; k < n; ++k) {
        out.insert(out.end(), entries[k].id, entries[k].id + 4);
        putLE(out, entries[k].offset, 8);
        putLE(out, entries[k].size, 8);
    }
    return out;
}

bool presetRead(const std::uint8_t* data, std::size_t size, const char cid[16], PresetChunks& out, std::string& error) {
    if (size > presetMaxFileSize) {
        error = "not a preset: larger than " + std::to_string(presetMaxFileSize) + " bytes";
        return false;
    }
    if (size < 4 || std::memcmp(data, "VST3", 4) != 0) {
        error = "bad header: not a VST 3 preset file (no VST3 mark at the start)";
        return false;
    }
    if (size < headerSize) {
        error = "bad header: file ends after " + std::to_string(size) + " of the header's 48 bytes";
        return false;
    }

    // The class ID as 32 hex digits; compare as parsed bytes, so lower case passes.
    std::uint8_t idBytes[16];
    for (int i = 0; i < 16; ++i) {
        int hi = hexDigit(data[8 + 2 * i]), lo = hexDigit(data[9 + 2 * i]);
        if (hi < 0 || lo < 0) {
            error = "bad header: class ID \"" + printable(data + 8, 32) + "\" is not 32 hex digits";
            return false;
        }
        idBytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    std::string expected = presetClassIdText(cid);
    for (int i = 0; i < 16; ++i) {
        if (idBytes[i] != static_cast<std::uint8_t>(hexDigit(static_cast<std::uint8_t>(expected[2 * i])) * 16 +
                                                    hexDigit(static_cast<std::uint8_t>(expected[2 * i + 1])))) {
            error = "wrong class ID: the preset is for the plug-in " + printable(data + 8, 32) + ", not " + expected;
            return false;
        }
    }

    std::uint64_t listOffset = getLE(data + 40, 8);
    // listOffset > size is tested first, so the subtraction cannot wrap around. In an 88-byte file
    // with the list at 60, 28 bytes remain, enough for the list header.
    if (listOffset == 0 || listOffset > size || size - listOffset < listHeaderSize) {
        error = "bad header: chunk list offset " + std::to_string(static_cast<std::int64_t>(listOffset)) +
                " lies outside the file (" + std::to_string(size) + " bytes)";
        return false;
    }
    const std::uint8_t* list = data + listOffset;
    if (std::memcmp(list, "List", 4) != 0) {
        error = "bad chunk list: no List mark at offset " + std::to_string(listOffset);
        return false;
    }
    // Read as signed, so a stored FFFFFFFF is -1 and ends below as no entries.
    auto count = static_cast<std::int32_t>(getLE(list + 4, 4));
    if (count > presetMaxEntries) count = presetMaxEntries;
    // Entries cut off by the end of the file are ignored, as hosts do.
    std::uint64_t present = (size - listOffset - listHeaderSize) / entrySize;
    // With 28 bytes left, (28 - 8) / 20 gives one entry, so a stored count of 5 becomes 1.
    if (count > 0 && static_cast<std::uint64_t>(count) > present) count = static_cast<std::int32_t>(present);
    if (count < 1) {
        error = "bad chunk list: no entries";
        return false;
    }

    PresetChunks chunks;
    bool haveComp = false;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint8_t* e = list + listHeaderSize + entrySize * static_cast<std::size_t>(k);
        bool isComp = std::memcmp(e, "Comp", 4) == 0, isCont = std::memcmp(e, "Cont", 4) == 0;
        // Unknown names and repeats are passed over before their offsets are looked at, so a bad
        // range in one of them does not refuse the file.
        if (!(isComp && !haveComp) && !(isCont && !chunks.hasController)) continue;  // first of each counts
        std::uint64_t offset = getLE(e + 4, 8), length = getLE(e + 12, 8);
        // Written as a subtraction because offset + length could overflow and pass. In 88 bytes,
        // offset 48 leaves 40, so a length of 40 is accepted and 41 is not.
        if (offset > size || length > size - offset) {
            error = std::string("truncated chunk: ") + (isComp ? "Comp" : "Cont") + " of " +
                    std::to_string(static_cast<std::int64_t>(length)) + " bytes at offset " +
                    std::to_string(static_cast<std::int64_t>(offset)) + " runs past the end of the file (" +
                    std::to_string(size) + " bytes)";
            return false;
        }
        std::vector<std::uint8_t>& dst = isComp ? chunks.component : chunks.controller;
        dst.assign(data + offset, data + offset + length);
        if (isComp) haveComp = true;
        else chunks.hasController = true;
    }
    if (!haveComp) {
        error = "no component state: the chunk list has no Comp entry";
        return false;
    }
    // Chunks were gathered in a local until here, which is how a refusal leaves the caller's out
    // as it was.
    out = std::move(chunks);
    return true;
}

}  // namespace host
