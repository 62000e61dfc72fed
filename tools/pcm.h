// Integer PCM samples to and from floats, in one pass over a whole chunk,
// handed to libsndfile as raw bytes. Through sf_writef_int and
// sf_readf_float libsndfile converts again, 8 KiB at a time, which costs as
// much as the rest of a dry copy; the bits are the same either way (the
// tests compare them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

// A float on a scale of 2^(bits-1): -1 maps to the lowest integer and 1
// lies one step beyond the highest, the way libsndfile reads integers back,
// so an integer input passes through unchanged. Rounded to nearest, even on
// ties; what lands beyond the scale is clipped to its end and counted, NaN
// becomes 0 and is counted.
struct IntegerScale {
    explicit IntegerScale(int bits);
    // The whole number on the scale (not shifted).
    std::int32_t convert(float x, std::int64_t& clips, std::int64_t& nans) const;
    double top;
};

// Signed 16, 24 or 32-bit samples, in the byte order of the file.
class PcmCodec {
public:
    PcmCodec(int bits, bool bigEndian);
    int bytesPerSample() const { return bytes; }
    // n floats to n samples' bytes in out (resized).
    void encode(const float* in, std::size_t n, std::vector<unsigned char>& out, std::int64_t& clips,
                std::int64_t& nans) const;
    // n samples' bytes to floats, as libsndfile's own reading gives them:
    // the integer times 2^-(bits-1).
    void decode(const unsigned char* in, std::size_t n, float* out) const;

private:
    int bits, bytes;
    bool big;
    IntegerScale scale;
};

}  // namespace render
