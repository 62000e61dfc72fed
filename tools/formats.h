// Output formats: by --format name, by the output's extension (as sox
// chooses), and the extension a batch gives each output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// The --format name ("input" takes inputFormat, libsndfile's code of the
// input file). Fails for a name it does not know, or one this build of
// libsndfile cannot write.
bool formatByName(const std::string& name, int inputFormat, int& format, std::string& error);

// The format an output file's extension asks for (case ignored): .wav float
// WAV, .flac FLAC 24-bit, .aif/.aiff AIFF 24-bit, .ogg Ogg Vorbis, .mp3,
// .caf, .w64 and .rf64 32-bit float. An unknown or missing extension fails
// with a message that lists the known ones.
bool formatByExtension(const std::string& path, int& format, std::string& error);

// The --format names this build can write, and the same as one line of
// text; the extensions with what each one writes (".wav float WAV, ...").
std::vector<std::string> formatNames();
std::string formatNamesText();
std::string extensionsText();

// The extension (with its dot) that formatByExtension maps to this
// format's container; empty for a container it does not list.
std::string extensionOf(int format);

// The last ".xxx" of a file name, or empty.
std::string extensionOfPath(const std::string& path);

// Whether samples are stored as integers, which have a full scale.
bool isIntegerFormat(int format);

// Bits of an integer PCM format (8, 16, 24, 32), or 0 for any other.
int pcmBits(int format);

// The float WAV and RF64 that sweepcomb-render writes itself (see wav_float.h).
bool isFloatWav(int format);

// Whether the format can be written to a pipe, front to back without a
// seek; fails with a message naming those that can.
bool checkStreamable(int format, std::string& error);

// A WAV file's sizes are 32-bit: the format to write instead when frames of
// this many channels would not fit (RF64, the same samples with 64-bit
// sizes), or the format itself (also when frames is -1, unknown).
int formatForLength(int format, int channels, std::int64_t frames);

}  // namespace render
