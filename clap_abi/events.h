// Events and the lists that carry them into process and params.flush.
//
// Every event starts with a header whose size covers the whole event. A
// reader tests space_id, then type, and leaves alone what it does not know;
// the lists hand out events by index, so nothing steps through memory by
// size. The alignment of an event in a host's list is not promised: read it
// by copying.
#pragma once

#include "clap_abi/base.h"

namespace clap {

struct clap_event_header_t {
    std::uint32_t size;  // of the whole event, header included
    std::uint32_t time;  // sample offset within the block (meaningless in flush)
    std::uint16_t space_id;
    std::uint16_t type;  // within space_id
    std::uint32_t flags;
};
static_assert(sizeof(clap_event_header_t) == 16 && alignof(clap_event_header_t) == 4);
static_assert(offsetof(clap_event_header_t, time) == 4 && offsetof(clap_event_header_t, space_id) == 8 &&
              offsetof(clap_event_header_t, type) == 10 && offsetof(clap_event_header_t, flags) == 12);

// The space of every event below; other spaces come from the host.
inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Header flags.
inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 2;

// Core event types.
inline constexpr std::uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_OFF = 1;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_END = 3;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;
inline constexpr std::uint16_t CLAP_EVENT_MIDI = 10;
inline constexpr std::uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
inline constexpr std::uint16_t CLAP_EVENT_MIDI2 = 12;

struct clap_event_note_t {
    clap_event_header_t header;
    std::int32_t note_id;  // -1: any
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double velocity;
};
static_assert(sizeof(clap_event_note_t) == 40 && alignof(clap_event_note_t) == 8);
static_assert(offsetof(clap_event_note_t, note_id) == 16 && offsetof(clap_event_note_t, port_index) == 20 &&
              offsetof(clap_event_note_t, channel) == 22 && offsetof(clap_event_note_t, key) == 24 &&
              offsetof(clap_event_note_t, velocity) == 32);

// value is the parameter's own value, within its [min_value, max_value].
// cookie is the one the plug-in gave in clap_param_info_t, or null.
// note_id, port_index, channel, key: -1 for any.
struct clap_event_param_value_t {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};
static_assert(sizeof(clap_event_param_value_t) == 56 && alignof(clap_event_param_value_t) == 8);
static_assert(offsetof(clap_event_param_value_t, param_id) == 16 && offsetof(clap_event_param_value_t, cookie) == 24 &&
              offsetof(clap_event_param_value_t, note_id) == 32 &&
              offsetof(clap_event_param_value_t, port_index) == 36 &&
              offsetof(clap_event_param_value_t, channel) == 38 && offsetof(clap_event_param_value_t, key) == 40 &&
              offsetof(clap_event_param_value_t, value) == 48);

// Sent only for parameters marked modulatable.
struct clap_event_param_mod_t {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double amount;
};
static_assert(sizeof(clap_event_param_mod_t) == 56 && alignof(clap_event_param_mod_t) == 8);
static_assert(offsetof(clap_event_param_mod_t, param_id) == 16 && offsetof(clap_event_param_mod_t, cookie) == 24 &&
              offsetof(clap_event_param_mod_t, note_id) == 32 && offsetof(clap_event_param_mod_t, port_index) == 36 &&
              offsetof(clap_event_param_mod_t, channel) == 38 && offsetof(clap_event_param_mod_t, key) == 40 &&
              offsetof(clap_event_param_mod_t, amount) == 48);

struct clap_event_param_gesture_t {
    clap_event_header_t header;
    clap_id param_id;
};
static_assert(sizeof(clap_event_param_gesture_t) == 20 && alignof(clap_event_param_gesture_t) == 4);
static_assert(offsetof(clap_event_param_gesture_t, param_id) == 16);

// Transport state; beat and seconds times are fixed point, value * 2^31.
struct clap_event_transport_t {
    clap_event_header_t header;
    std::uint32_t flags;
    std::int64_t song_pos_beats;
    std::int64_t song_pos_seconds;
    double tempo;
    double tempo_inc;
    std::int64_t loop_start_beats;
    std::int64_t loop_end_beats;
    std::int64_t loop_start_seconds;
    std::int64_t loop_end_seconds;
    std::int64_t bar_start;
    std::int32_t bar_number;
    std::uint16_t tsig_num;
    std::uint16_t tsig_denom;
};
static_assert(sizeof(clap_event_transport_t) == 104 && alignof(clap_event_transport_t) == 8);
static_assert(offsetof(clap_event_transport_t, flags) == 16 && offsetof(clap_event_transport_t, song_pos_beats) == 24 &&
              offsetof(clap_event_transport_t, song_pos_seconds) == 32 &&
              offsetof(clap_event_transport_t, tempo) == 40 && offsetof(clap_event_transport_t, tempo_inc) == 48 &&
              offsetof(clap_event_transport_t, loop_start_beats) == 56 &&
              offsetof(clap_event_transport_t, loop_end_beats) == 64 &&
              offsetof(clap_event_transport_t, loop_start_seconds) == 72 &&
              offsetof(clap_event_transport_t, loop_end_seconds) == 80 &&
              offsetof(clap_event_transport_t, bar_start) == 88 && offsetof(clap_event_transport_t, bar_number) == 96 &&
              offsetof(clap_event_transport_t, tsig_num) == 100 && offsetof(clap_event_transport_t, tsig_denom) == 102);

struct clap_event_midi_t {
    clap_event_header_t header;
    std::uint16_t port_index;
    std::uint8_t data[3];
};
static_assert(sizeof(clap_event_midi_t) == 24 && alignof(clap_event_midi_t) == 4);
static_assert(offsetof(clap_event_midi_t, port_index) == 16 && offsetof(clap_event_midi_t, data) == 18);

// In events: read-only, sorted by time, valid during the call that passed
// them.
struct clap_input_events_t {
    void* ctx;  // the host's own
    std::uint32_t(CLAP_ABI* size)(const clap_input_events_t* list);
    // Owned by the list; for index < size().
    const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events_t* list, std::uint32_t index);
};
static_assert(sizeof(clap_input_events_t) == 24 && alignof(clap_input_events_t) == 8);
static_assert(offsetof(clap_input_events_t, size) == 8 && offsetof(clap_input_events_t, get) == 16);

// Out events: the plug-in pushes in time order; the list copies header->size
// bytes. False: the host could not take it.
struct clap_output_events_t {
    void* ctx;  // the host's own
    bool(CLAP_ABI* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};
static_assert(sizeof(clap_output_events_t) == 16 && alignof(clap_output_events_t) == 8);
static_assert(offsetof(clap_output_events_t, try_push) == 8);

}  // namespace clap
