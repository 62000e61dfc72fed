#include "tools/wav_float.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace render {

namespace {

void le16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void le32(unsigned char* p, std::uint32_t v) {
    le16(p, v & 0xFFFF);
    le16(p + 2, v >> 16);
}

// The speaker positions of the usual layouts; none for other counts.
std::uint32_t channelMask(int channels) {
    switch (channels) {
        case 1: return 0x4;    // centre
        case 2: return 0x3;    // left, right
        case 3: return 0x7;    // left, right, centre
        case 4: return 0x33;   // quad
        case 5: return 0x37;   // quad and centre
        case 6: return 0x3F;   // 5.1
        case 7: return 0x13F;  // 6.1
        case 8: return 0x63F;  // 7.1
        default: return 0;
    }
}

bool writeAll(int fd, const unsigned char* p, std::size_t n, std::string& error) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = std::strerror(w < 0 ? errno : EIO);
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool writeAt(int fd, std::uint32_t value, off_t at, std::string& error) {
    unsigned char b[4];
    le32(b, value);
    for (;;) {
        ssize_t w = pwrite(fd, b, 4, at);
        if (w < 0 && errno == EINTR) continue;
        if (w == 4) return true;
        error = std::strerror(w < 0 ? errno : EIO);
        return false;
    }
}

// Offsets of the sizes finish fills in.
constexpr off_t riffSizeAt = 4, factFramesAt = 70, dataSizeAt = 78;

}  // namespace

FloatWavWriter::FloatWavWriter(int f, int ch, int sampleRate) : fd(f), channels(ch) {
    unsigned char h[headerBytes] = {};
    const std::uint32_t frameBytes = 4u * static_cast<std::uint32_t>(ch);
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    le32(h + 16, 42);
    le16(h + 20, 0xFFFE);  // extensible
    le16(h + 22, static_cast<std::uint32_t>(ch));
    le32(h + 24, static_cast<std::uint32_t>(sampleRate));
    le32(h + 28, static_cast<std::uint32_t>(sampleRate) * frameBytes);
    le16(h + 32, frameBytes);
    le16(h + 34, 32);
    le16(h + 36, 24);  // the 22 bytes of the extension and two zero bytes
    le16(h + 38, 32);  // valid bits
    le32(h + 40, channelMask(ch));
    // Sub-format IEEE float: 00000003-0000-0010-8000-00aa00389b71.
    const unsigned char floatGuid[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(h + 44, floatGuid, 16);
    std::memcpy(h + 62, "fact", 4);
    le32(h + 66, 4);
    std::memcpy(h + 74, "data", 4);
    std::string ignored;
    good = writeAll(fd, h, sizeof h, ignored);
}

bool FloatWavWriter::write(const float* frames, std::int64_t n, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    if (dataBytes + 4 * count > maxDataBytes) {
        error = "a float WAV file holds at most 4 GiB; choose .w64 or .rf64 for longer renders";
        return false;
    }
    buffer.resize(4 * count);
    for (std::size_t i = 0; i < count; ++i) le32(buffer.data() + 4 * i, std::bit_cast<std::uint32_t>(frames[i]));
    if (!writeAll(fd, buffer.data(), buffer.size(), error)) return false;
    dataBytes += 4 * count;
    return true;
}

bool FloatWavWriter::finish(std::string& error) {
    const auto data = static_cast<std::uint32_t>(dataBytes);
    const auto frames = static_cast<std::uint32_t>(dataBytes / (4u * static_cast<std::uint64_t>(channels)));
    return writeAt(fd, headerBytes - 8 + data, riffSizeAt, error) && writeAt(fd, frames, factFramesAt, error) &&
           writeAt(fd, data, dataSizeAt, error);
}

}  // namespace render
