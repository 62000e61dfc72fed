// The parameter-value events of a host's input list, read as a careful host
// reader does: through the list's functions by index (a null list or slot is
// an empty list), each event copied out of the list before it is looked at
// (its alignment is not promised), and anything of another space, another
// type or too short for its type left alone.
#pragma once

#include <cstdint>

#include "clap_abi/events.h"

struct ParamEvent {
    std::uint32_t time;
    clap::clap_id id;
    double value;
};

// [audio-thread, or main-thread in an inactive flush] Allocates nothing.
std::uint32_t eventCount(const clap::clap_input_events_t* list);
// False for an event that is not a parameter value of the core space.
bool paramEventAt(const clap::clap_input_events_t* list, std::uint32_t index, ParamEvent* event);
