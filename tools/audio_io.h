// Audio in and out through libsndfile, and the sources the render loop
// reads from: a file or the built-in demo signal.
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
    // Reads up to n frames into out; returns the count read, 0 at the end,
    // -1 on a read error (message in error).
    virtual std::int64_t read(float* out, std::int64_t n, std::string& error) = 0;
};

// Opens an audio file; null with a message when it cannot be read or its
// format is not supported. format receives libsndfile's format code.
std::unique_ptr<Source> openInputFile(const std::string& path, int& format, std::string& error);

class FloatWavWriter;

// An audio file written to a temporary name and renamed by commit. Float
// formats take the samples bit for bit; integer formats clip what lies
// beyond their full scale, and count it.
class OutputFile {
public:
    static std::unique_ptr<OutputFile> create(const std::string& path, int format, int channels, double sampleRate,
                                              std::string& error);
    ~OutputFile();
    bool write(const float* frames, std::int64_t n, std::string& error);
    bool commit(std::string& error);

    // Samples beyond full scale, written as the nearest end of the scale.
    std::int64_t clipped() const { return clips; }
    // NaN samples, written as 0 (integer formats only).
    std::int64_t notANumber() const { return nans; }

private:
    OutputFile() = default;
    bool writeInteger(const float* frames, std::int64_t n, std::string& error);
    std::unique_ptr<TempFile> temp;
    SNDFILE* file = nullptr;
    std::unique_ptr<FloatWavWriter> wav;
    int channels = 1;
    int bits = 0;  // integer formats: the width converted to here
    std::int64_t clips = 0, nans = 0;
    std::vector<int> scratch;
};

}  // namespace render
