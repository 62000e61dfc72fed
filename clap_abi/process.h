// One call of process: the audio buffers, the events and the status.
#pragma once

#include "clap_abi/base.h"
#include "clap_abi/events.h"

namespace clap {

// One port's channels. data32 is set for 32-bit ports (the only kind here).
// Bit i of constant_mask: every sample of channel i equals its first (a hint
// on input; set by the plug-in on output, every block).
struct clap_audio_buffer_t {
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};
static_assert(sizeof(clap_audio_buffer_t) == 32 && alignof(clap_audio_buffer_t) == 8);
static_assert(offsetof(clap_audio_buffer_t, data64) == 8 && offsetof(clap_audio_buffer_t, channel_count) == 16 &&
              offsetof(clap_audio_buffer_t, latency) == 20 && offsetof(clap_audio_buffer_t, constant_mask) == 24);

struct clap_process_t {
    std::int64_t steady_time;  // a sample counter, or -1
    std::uint32_t frames_count;
    const clap_event_transport_t* transport;  // null for a free-running host
    // One record per port, by the port index of clap.audio-ports; inputs are
    // read-only. An in-place pair may share channel pointers.
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};
static_assert(sizeof(clap_process_t) == 64 && alignof(clap_process_t) == 8);
static_assert(offsetof(clap_process_t, frames_count) == 8 && offsetof(clap_process_t, transport) == 16 &&
              offsetof(clap_process_t, audio_inputs) == 24 && offsetof(clap_process_t, audio_outputs) == 32 &&
              offsetof(clap_process_t, audio_inputs_count) == 40 &&
              offsetof(clap_process_t, audio_outputs_count) == 44 && offsetof(clap_process_t, in_events) == 48 &&
              offsetof(clap_process_t, out_events) == 56);

// clap_process_status values.
inline constexpr std::int32_t CLAP_PROCESS_ERROR = 0;     // the host discards the output
inline constexpr std::int32_t CLAP_PROCESS_CONTINUE = 1;  // keep processing
inline constexpr std::int32_t CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr std::int32_t CLAP_PROCESS_TAIL = 3;   // let clap.tail decide
inline constexpr std::int32_t CLAP_PROCESS_SLEEP = 4;  // nothing to do until events or input change

}  // namespace clap
