/*
 * Reads the frame count out of a WAV, RF64 or AIFF header without moving the file position. The
 * first 12 bytes pick the container, then a walker steps from chunk to chunk until it meets the
 * one that settles the count. Reads go through one helper that fails on a short read, so a header
 * that breaks off ends in -1.
 */
#include "tools/header_frames.h"

#include <unistd.h>

#include <cstring>

namespace render {

namespace {

// A read that ends early counts as failure, so callers never look at bytes that were not filled.
bool readAt(int fd, std::uint64_t at, unsigned char* out, std::size_t n) {
    return pread(fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
}

// Starts from the last byte, the most significant: 10 02 gives 0x0210.
std::uint64_t little(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::uint64_t big(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// Walks the chunks after the 12-byte file header; a real header has a
// handful, so a file that claims more is not looked into further.
constexpr int maxChunks = 256;

// The format chunk must come before the data chunk, because the block align is needed once the
// data is reached.
std::int64_t wavFrames(int fd, bool rf64) {
    std::uint64_t at = 12, blockAlign = 0, ds64Data = 0;
    unsigned char c[8], body[28];
    for (int i = 0; i < maxChunks && readAt(fd, at, c, 8); ++i) {
        const std::uint64_t size = little(c + 4, 4);
        if (std::memcmp(c, "ds64", 4) == 0 && size >= 16 && readAt(fd, at + 8, body, 16))
            ds64Data = little(body + 8, 8);
        if (std::memcmp(c, "fmt ", 4) == 0 && size >= 14 && readAt(fd, at + 8, body, 14))
            blockAlign = little(body + 12, 2);
        if (std::memcmp(c, "data", 4) == 0) {
            // RF64 writes 0xFFFFFFFF here to say that the real size is in ds64; in plain WAV the
            // same value means unknown.
            const std::uint64_t data = rf64 && size == 0xFFFFFFFF ? ds64Data : size;
            if (blockAlign == 0 || (!rf64 && size == 0xFFFFFFFF)) return -1;
            // Whole frames only: 403 bytes at a block align of 4 give 100.
            return static_cast<std::int64_t>(data / blockAlign);
        }
        // Chunks are padded to an even length and the pad byte is not in the size: size 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return -1;
}

// COMM holds a 2-byte channel count and then the 4-byte frame count, hence the offset of 2.
// Numbers in AIFF are big-endian.
std::int64_t aiffFrames(int fd) {
    std::uint64_t at = 12;
    unsigned char c[8], comm[6];
    for (int i = 0; i < maxChunks && readAt(fd, at, c, 8); ++i) {
        const std::uint64_t size = big(c + 4, 4);
        if (std::memcmp(c, "COMM", 4) == 0)
            return size >= 6 && readAt(fd, at + 8, comm, 6) ? static_cast<std::int64_t>(big(comm + 2, 4)) : -1;
        at += 8 + size + (size & 1);
    }
    return -1;
}

}  // namespace

std::int64_t announcedFrames(int fd) {
    unsigned char h[12];
    if (!readAt(fd, 0, h, 12)) return -1;
    if (std::memcmp(h + 8, "WAVE", 4) == 0) {
        if (std::memcmp(h, "RIFF", 4) == 0) return wavFrames(fd, false);
        if (std::memcmp(h, "RF64", 4) == 0) return wavFrames(fd, true);
    }
    if (std::memcmp(h, "FORM", 4) == 0 && (std::memcmp(h + 8, "AIFF", 4) == 0 || std::memcmp(h + 8, "AIFC", 4) == 0))
        return aiffFrames(fd);
    return -1;
}

}  // namespace render
