/*
 * Packs events of any size into one vector of 8-byte cells and remembers the cell where each
 * begins. The static callbacks get back to their list through ctx and answer from those two
 * vectors. Adding an event may move the cells, so fetch headers once the list is filled.
 */
#include "clap_host/events.h"

using namespace clap;

namespace clap_host {

EventList::EventList() : face{this, sizeOf, get} {
    storage.reserve(1024);
    offsets.reserve(128);
}

EventList& EventList::param(std::uint32_t time, clap_id id, double value, void* cookie) {
    return add(paramValue(time, id, value, cookie));
}

EventList& EventList::addBytes(const void* header, std::size_t size) {
    // Rounds up to whole cells, so the next event starts aligned: 40 bytes take 5 cells, 41 take
    // 6.
    const std::size_t cells = (size + 7) / 8;
    // A cell index stays right when the resize below moves the storage; a pointer would not.
    offsets.push_back(static_cast<std::int64_t>(storage.size()));
    storage.resize(storage.size() + cells, 0);
    std::memcpy(storage.data() + offsets.back(), header, size);
    return *this;
}

EventList& EventList::addNull() {
    offsets.push_back(-1);
    return *this;
}

void EventList::clear() {
    storage.clear();
    offsets.clear();
}

std::uint32_t EventList::sizeOf(const clap_input_events_t* list) {
    return static_cast<const EventList*>(list->ctx)->size();
}

const clap_event_header_t* EventList::get(const clap_input_events_t* list, std::uint32_t index) {
    const auto* self = static_cast<const EventList*>(list->ctx);
    if (index >= self->offsets.size() || self->offsets[index] < 0) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(self->storage.data() + self->offsets[index]);
}

OutputList::OutputList() : face{this, tryPush} {}

bool OutputList::tryPush(const clap_output_events_t* list, const clap_event_header_t*) {
    // Counts the event and accepts it without reading the record.
    ++static_cast<OutputList*>(list->ctx)->pushed;
    return true;
}

clap_event_param_value_t paramValue(std::uint32_t time, clap_id id, double value, void* cookie) {
    clap_event_param_value_t e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.cookie = cookie;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}

}  // namespace clap_host
