// Audio in and out through libsndfile, and the sources the render loop
// reads from: a file or the built-in demo signal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

// The output format for a name from --format ("input" takes inputFormat).
bool outputFormat(const std::string& name, int inputFormat, int& format, std::string& error);

// An audio file written to a temporary name and renamed by commit.
class OutputFile {
public:
    static std::unique_ptr<OutputFile> create(const std::string& path, int format, int channels, double sampleRate,
                                              std::string& error);
    ~OutputFile();
    bool write(const float* frames, std::int64_t n, std::string& error);
    bool commit(std::string& error);

private:
    OutputFile() = default;
    std::unique_ptr<TempFile> temp;
    SNDFILE* file = nullptr;
};

}  // namespace render
