// Audio in and out through libsndfile, and the sources the render loop
// reads from: a file, standard input or the built-in demo signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/files.h"

typedef struct sf_private_tag SNDFILE;

namespace render {

// Interleaved float frames.
class Source {
public:
    virtual ~Source() = default;
    virtual int channels() const = 0;
    virtual double sampleRate() const = 0;
    // Total frames, or -1 when unknown.
    virtual std::int64_t frames() const = 0;
    // Reads up to n frames into out; returns the count read, 0 at the end.
    // A read error ends the audio there: what came before it stands, and
    // damage() tells.
    virtual std::int64_t read(float* out, std::int64_t n) = 0;
    // Once read has returned 0: why the audio ended before the header's
    // length, or empty when it did not.
    virtual std::string damage() const { return {}; }
};

// The name "-" stands for standard input and standard output.
inline bool isStandardStream(const std::string& path) { return path == "-"; }
// How messages name a file.
inline std::string displayName(const std::string& path, const char* stream) {
    return isStandardStream(path) ? std::string(stream) : path;
}

// Opens an audio file, or standard input for "-" (a pipe is first copied
// to an unnamed temporary file, since libsndfile needs to seek and the
// length is wanted up front); null with a message when it cannot be read
// or its layout is not supported. format receives libsndfile's code.
std::unique_ptr<Source> openInput(const std::string& path, int& format, std::string& error);

// The range of sample rates the renderer takes, in and out.
inline constexpr int minSampleRate = 1000, maxSampleRate = 768000;

class BufferedFile;
class FloatWavWriter;
class PcmCodec;

struct OutputPlan {
    std::string path;  // "-": standard output
    int format = 0;    // libsndfile's code (formats.h)
    int channels = 1;
    int sampleRate = 48000;
    // The exact length when it is known before the first block, else -1;
    // and at most how long it can be, for the formats whose sizes are 32-bit.
    std::int64_t frames = -1, maxFrames = -1;
    bool replace = false;  // --overwrite
};

// An audio file written to a temporary name and renamed by commit, or
// standard output written as it goes. Float formats take the samples bit
// for bit; integer formats clip what lies beyond their full scale, and
// count it.
class OutputFile {
public:
    static std::unique_ptr<OutputFile> create(const OutputPlan& plan, std::string& error);
    ~OutputFile();
    bool write(const float* frames, std::int64_t n, std::string& error);
    Commit commit(std::string& error);

    // The format written: the one asked for, or RF64 for a WAV too long for
    // 32-bit sizes.
    int format() const { return written; }
    // Samples beyond full scale, written as the nearest end of the scale.
    std::int64_t clipped() const { return clips; }
    // NaN samples, written as 0 (integer formats only).
    std::int64_t notANumber() const { return nans; }

private:
    OutputFile() = default;
    bool writeInteger(const float* frames, std::int64_t n, std::string& error);
    std::string writeError();
    std::string name;
    std::unique_ptr<TempFile> temp;          // null on standard output
    std::unique_ptr<BufferedFile> buffered;  // what libsndfile writes a file through
    SNDFILE* file = nullptr;
    std::unique_ptr<FloatWavWriter> wav;
    int written = 0;
    int channels = 1;
    int bits = 0;                   // integer formats: the width converted to here
    std::unique_ptr<PcmCodec> pcm;  // PCM handed to libsndfile as bytes, where it can be
    std::int64_t clips = 0, nans = 0;
    std::vector<int> scratch;
    std::vector<unsigned char> raw;
};

}  // namespace render
