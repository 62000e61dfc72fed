// 32-bit float WAV, written here rather than by libsndfile so that every
// common reader takes it without a warning: the extensible header with a
// channel mask (some readers guess the channel layout of a plain header and
// say so), and two zero bytes after its extension, where some readers expect
// the extra-data size of every non-PCM format (sox warns "wave header
// missing extended part of fmt chunk" otherwise). No time stamps, so the
// same render gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class FloatWavWriter {
public:
    // Writes the header to fd (a new, empty file); sizes are filled in by finish.
    FloatWavWriter(int fd, int channels, int sampleRate);
    bool ok() const { return good; }
    // Interleaved frames, samples bit for bit.
    bool write(const float* frames, std::int64_t n, std::string& error);
    // Writes the sizes into the header.
    bool finish(std::string& error);

    // The header's length and the largest sample data it can describe.
    static constexpr std::uint32_t headerBytes = 82;
    static constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - (headerBytes - 8);

private:
    int fd;
    int channels;
    bool good = true;
    std::uint64_t dataBytes = 0;
    std::vector<unsigned char> buffer;
};

}  // namespace render
