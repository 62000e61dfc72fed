/*
 * Turns a host's event list into plain ParamEvent values. Call eventCount first: it checks the
 * list and its functions, which paramEventAt then uses unchecked.
 */
#include "clap/events.h"

#include <cstring>

using namespace clap;

std::uint32_t eventCount(const clap_input_events_t* list) {
    if (list == nullptr || list->size == nullptr || list->get == nullptr) return 0;
    return list->size(list);
}

bool paramEventAt(const clap_input_events_t* list, std::uint32_t index, ParamEvent* event) {
    const clap_event_header_t* at = list->get(list, index);
    if (at == nullptr) return false;
    clap_event_header_t header;
    std::memcpy(&header, at, sizeof header);
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE) return false;
    // The full event is copied below, so a shorter one would be read past its end.
    if (header.size < sizeof(clap_event_param_value_t)) return false;
    clap_event_param_value_t e;
    std::memcpy(&e, at, sizeof e);
    *event = {header.time, e.param_id, e.value};
    return true;
}
