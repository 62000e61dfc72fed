/*
 * Writes float samples behind a hand-built RIFF or RF64 header. The constructor puts a header at
 * the start, write appends samples and counts them in dataBytes, and finish rewrites the header of
 * a file from that count. Both headers come from the same function and have the same length, so
 * the second exactly covers the first.
 */
#include "tools/wav_float.h"

#include "tools/files.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace render {

namespace {

void put(std::vector<unsigned char>& out, const char tag[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// Least significant byte first, whatever the host's order: 28 in 4 bytes becomes 1C 00 00 00.
// Higher bytes are dropped, and bytes must not exceed 8, the width of v.
void le(std::vector<unsigned char>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

constexpr std::uint32_t unknown32 = 0xFFFFFFFF;

}  // namespace

// The fields must add up to headerBytes (12 + 26 + 12 + 8 = 58) or, with the 36-byte ds64 chunk,
// rf64HeaderBytes (94). For 1000 stereo frames, frameBytes is 8, data 8000 and the RIFF size 58 -
// 8 + 8000 = 8050.
std::vector<unsigned char> FloatWavWriter::header(std::uint64_t data, bool known) const {
    const std::uint32_t frameBytes = 4u * static_cast<std::uint32_t>(channels);
    const std::uint64_t frames = data / frameBytes;
    std::vector<unsigned char> h;
    if (layout.rf64) {
        // The 32-bit sizes say "see ds64"; its own sizes are 64-bit.
        const std::uint64_t total = rf64HeaderBytes - 8 + data;
        put(h, "RF64");
        le(h, unknown32, 4);
        put(h, "WAVE");
        put(h, "ds64");
        // Three 8-byte sizes and the 4-byte table count: 28.
        le(h, 28, 4);
        le(h, known ? total : ~0ull, 8);
        le(h, known ? data : ~0ull, 8);
        le(h, known ? frames : ~0ull, 8);
        le(h, 0, 4);  // no table of further sizes
    } else {
        put(h, "RIFF");
        le(h, known ? headerBytes - 8 + data : unknown32, 4);
        put(h, "WAVE");
    }
    put(h, "fmt ");
    le(h, 18, 4);
    le(h, 3, 2);  // IEEE float
    le(h, static_cast<std::uint64_t>(channels), 2);
    le(h, static_cast<std::uint64_t>(sampleRate), 4);
    le(h, static_cast<std::uint64_t>(sampleRate) * frameBytes, 4);
    le(h, frameBytes, 2);
    le(h, 32, 2);
    le(h, 0, 2);  // no extra data
    put(h, "fact");
    le(h, 4, 4);
    le(h, known && !layout.rf64 ? frames : unknown32, 4);
    put(h, "data");
    le(h, known && !layout.rf64 ? data : unknown32, 4);
    return h;
}

// A file gets placeholder sizes even if layout.frames is set. The error text is dropped, so ok()
// is the only sign of a failed header write.
FloatWavWriter::FloatWavWriter(int f, int ch, int rate, Layout l) : fd(f), channels(ch), sampleRate(rate), layout(l) {
    const bool known = layout.stream && layout.frames >= 0;
    const std::uint64_t data = known ? static_cast<std::uint64_t>(layout.frames) * 4u * static_cast<unsigned>(ch) : 0;
    std::vector<unsigned char> h = header(data, known);
    std::string ignored;
    good = writeAll(fd, h.data(), h.size(), ignored);
}

bool FloatWavWriter::write(const float* frames, std::int64_t n, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    // Checked before writing, so a refused block leaves the file and dataBytes unchanged. RF64
    // skips the limit.
    if (!layout.rf64 && dataBytes + 4 * count > maxDataBytes) {
        error = "a float WAV file holds at most 4 GiB; choose .w64 or .rf64 for longer renders";
        return false;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(frames);
    if constexpr (std::endian::native != std::endian::little) {
        // WAV samples are little-endian, so 1.0f (3F800000) must go out as 00 00 80 3F. A
        // little-endian host passes the caller's memory straight through.
        buffer.resize(4 * count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t v = std::bit_cast<std::uint32_t>(frames[i]);
            for (int b = 0; b < 4; ++b)
                buffer[4 * i + static_cast<std::size_t>(b)] = static_cast<unsigned char>(v >> (8 * b));
        }
        bytes = buffer.data();
    }
    if (!writeAll(fd, bytes, 4 * count, error)) return false;
    dataBytes += 4 * count;
    return true;
}

bool FloatWavWriter::finish(std::string& error) {
    if (layout.stream) return true;  // a pipe cannot go back; its header said it all
    std::vector<unsigned char> h = header(dataBytes, true);
    for (std::size_t at = 0; at < h.size();) {
        // pwrite may write only part, hence the loop; it takes its own offset and leaves the file
        // position alone. A return of 0 sets no errno and is reported as EIO.
        ssize_t w = pwrite(fd, h.data() + at, h.size() - at, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = std::strerror(w < 0 ? errno : EIO);
            return false;
        }
        at += static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace render
