// Event lists as a host fills them: any events of any space and type, kept
// at 8-byte boundaries in one buffer, handed out by index through
// clap_input_events_t; and an output list that keeps what is pushed.
// Reading them through the interface allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "clap_abi/events.h"

namespace clap_host {

class EventList {
public:
    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    const clap::clap_input_events_t* list() const { return &face; }

    // Any event record whose header comes first and whose size is set.
    template <class Event>
    EventList& add(const Event& e) {
        return addBytes(&e, sizeof e);
    }
    // A parameter value of the core space.
    EventList& param(std::uint32_t time, clap::clap_id id, double value, void* cookie = nullptr);
    // Copies header->size bytes from header.
    EventList& addBytes(const void* header, std::size_t size);
    // A slot whose get answers null.
    EventList& addNull();
    void clear();
    std::uint32_t size() const { return static_cast<std::uint32_t>(offsets.size()); }

private:
    static std::uint32_t CLAP_ABI sizeOf(const clap::clap_input_events_t* list);
    static const clap::clap_event_header_t* CLAP_ABI get(const clap::clap_input_events_t* list, std::uint32_t index);

    std::vector<std::uint64_t> storage;  // 8-byte cells
    std::vector<std::int64_t> offsets;   // cell index of each event, -1 for a null slot
    clap::clap_input_events_t face;
};

class OutputList {
public:
    OutputList();
    const clap::clap_output_events_t* list() const { return &face; }
    int pushed = 0;

private:
    static bool CLAP_ABI tryPush(const clap::clap_output_events_t* list, const clap::clap_event_header_t* event);
    clap::clap_output_events_t face;
};

// A parameter value event as a host makes it: every wildcard -1.
clap::clap_event_param_value_t paramValue(std::uint32_t time, clap::clap_id id, double value, void* cookie = nullptr);

}  // namespace clap_host
