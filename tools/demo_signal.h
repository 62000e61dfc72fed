// The built-in demo signal: six seconds of a sawtooth chord, then noise
// bursts, the same on every channel. Both show a flanger's sweeping notches
// in a spectrogram; the gaps between bursts let feedback ring out.
#pragma once

#include <memory>

#include "tools/audio_io.h"

namespace render {

inline constexpr double demoSeconds = 6.0;

std::unique_ptr<Source> makeDemoSignal(double sampleRate, int channels);

}  // namespace render
