// The render loop: blocks from a source through one processor per channel
// (or one stereo processor for all of them) into an output file, with
// automation, pre-roll, host-side mix and a tail.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "tools/audio_io.h"
#include "tools/automation.h"

namespace render {

// An automation resolved to a parameter, with its points already converted
// by the controller where needed.
struct AutomationTrack {
    vst3::ParamID id;
    Automation plain;  // values in the parameter's plain unit
};

struct RenderJob {
    Source* source = nullptr;
    OutputFile* output = nullptr;
    std::vector<host::Processor*> processors;  // one per channel; or
    host::Processor* stereo = nullptr;         // one for the input's one or two channels, two out
    host::Controller* controller = nullptr;    // converts automation values
    std::int32_t block = 256;
    float mix = 1.0f;            // share of the plug-in's output
    std::optional<double> tail;  // seconds; unset: until below -120 dBFS
    std::vector<AutomationTrack> automation;
    std::vector<std::int64_t> preroll;  // frames of silence per channel before the audio
    bool progress = false;
};

struct RenderResult {
    std::int64_t frames = 0;  // written per channel
    double seconds = 0;       // wall-clock time of the loop
    float peak = 0;           // largest absolute sample written (infinity: not finite)
    std::string damage;       // the input ended early: why (the render went on with what was there)
};

// Silence before the audio that puts channel c's LFO at c * spread degrees:
// the LFO starts at phase 0 on activation and silence leaves the delay
// memory empty, so a processor that has run n silent frames differs from a
// fresh one only in its LFO phase, n * rate / sampleRate cycles on.
std::int64_t prerollFrames(int channel, double spreadDegrees, double rateHz, double sampleRate);

// Set from a signal handler; the loop stops at the next block.
extern volatile std::sig_atomic_t renderStop;

// Returns false with a message and an exit code on a write error
// (exitOutput) or when stopped (exitInterrupted). An input that ends early
// (damaged or cut short) is rendered as far as it goes, and said in
// result.damage.
bool runRender(const RenderJob& job, RenderResult& result, int& code, std::string& error);

// Audio is read and written this many frames at a time (or a block's worth,
// if larger), whatever the block size: a system call per chunk, not per
// block. The plug-in still sees the blocks asked for.
inline constexpr std::int64_t ioChunkFrames = 65536;

// Longest tail when waiting for silence.
inline constexpr double maxAutoTailSeconds = 60.0;
// Below -120 dBFS for this long counts as silent.
inline constexpr float silenceLevel = 1e-6f;
inline constexpr double silenceSeconds = 0.01;

}  // namespace render
