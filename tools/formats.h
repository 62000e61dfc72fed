// Output formats: by --format name, by the output's extension (as sox
// chooses), and the extension a batch gives each output.
#pragma once

#include <string>

namespace render {

// The --format name ("input" takes inputFormat, libsndfile's code of the
// input file). Fails for a name it does not know, or one this build of
// libsndfile cannot write.
bool formatByName(const std::string& name, int inputFormat, int& format, std::string& error);

// The format an output file's extension asks for (case ignored): .wav float
// WAV, .flac FLAC 24-bit, .aif/.aiff AIFF 24-bit, .ogg Ogg Vorbis, .caf,
// .w64 and .rf64 32-bit float. An unknown or missing extension fails with
// a message that lists the known ones.
bool formatByExtension(const std::string& path, int& format, std::string& error);

// The extension (with its dot) that formatByExtension maps to this
// format's container; empty for a container it does not list.
std::string extensionOf(int format);

// The last ".xxx" of a file name, or empty.
std::string extensionOfPath(const std::string& path);

// Whether samples are stored as integers, which have a full scale.
bool isIntegerFormat(int format);

// Bits of an integer PCM format (8, 16, 24, 32), or 0 for any other.
int pcmBits(int format);

// The float WAV that sweepcomb-render writes itself (see wav_float.h).
bool isFloatWav(int format);

}  // namespace render
