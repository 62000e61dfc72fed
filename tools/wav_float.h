// 32-bit float WAV and RF64, written here rather than by libsndfile so that
// every common reader takes the file without a word: format tag 3 (IEEE
// float) with an 18-byte fmt chunk whose extra-data size is 0 (sox warns
// "wave header missing extended part of fmt chunk" without it, and ecasound
// refuses the extensible header), then a fact chunk, as libsndfile lays out
// a float WAV. No time stamps, so the same render gives the same bytes.
//
// RF64 is the same file with 64-bit sizes in a ds64 chunk, for data beyond
// the 4 GiB a WAV's 32-bit sizes can count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class FloatWavWriter {
public:
    struct Layout {
        bool rf64 = false;
        // A pipe: the header is written once, at the start, with frames (or,
        // when frames is -1, the largest sizes, read as "unknown").
        bool stream = false;
        std::int64_t frames = -1;
    };

    // Writes the header to fd (a new, empty file or a pipe); for a file,
    // finish fills in the sizes.
    FloatWavWriter(int fd, int channels, int sampleRate, Layout layout);
    bool ok() const { return good; }
    // Interleaved frames, samples bit for bit.
    bool write(const float* frames, std::int64_t n, std::string& error);
    // Writes the sizes into the header (a file only).
    bool finish(std::string& error);

    // The header of each layout, and the largest sample data the plain one
    // can describe.
    static constexpr std::uint32_t headerBytes = 58, rf64HeaderBytes = 94;
    static constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFull - (headerBytes - 8);

private:
    std::vector<unsigned char> header(std::uint64_t dataBytes, bool known) const;
    int fd;
    int channels, sampleRate;
    Layout layout;
    bool good = true;
    std::uint64_t dataBytes = 0;
    std::vector<unsigned char> buffer;
};

}  // namespace render
