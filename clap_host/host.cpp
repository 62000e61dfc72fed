/*
 * Builds a clap_host_t whose host_data leads each static callback back to its Host, plus one
 * function table per extension. getExtension hands out those tables by id, as far as the offers
 * allow. Callbacks record calls and carry out no request. The counters are atomic and the messages
 * sit behind a mutex, so several threads may call at once.
 */
#include "clap_host/host.h"

#include <cstring>

using namespace clap;

namespace clap_host {

Host::Host(Offers o, clap_version_t version) : offers(o) {
    record = {
        .clap_version = version,
        .host_data = this,
        .name = "sweepcomb test host",
        .vendor = "Vormaxel",
        .url = "",
        .version = "1.0",
        .get_extension = getExtension,
        .request_restart = request,
        .request_process = request,
        .request_callback = request,
    };
    // With emptySlots the plug-in gets a non-null table full of null functions, so testing the
    // table pointer alone is not enough for it.
    const bool e = offers.emptySlots;
    threadCheck = {.is_main_thread = e ? nullptr : isMainThread, .is_audio_thread = e ? nullptr : isAudioThread};
    logExt = {.log = e ? nullptr : log};
    params = {
        .rescan = e ? nullptr : rescan, .clear = e ? nullptr : clear, .request_flush = e ? nullptr : requestFlush};
    state = {.mark_dirty = e ? nullptr : markDirty};
    latency = {.changed = e ? nullptr : latencyChanged};
    tail = {.changed = e ? nullptr : tailChanged};
}

std::vector<std::string> Host::logged() const {
    std::lock_guard<std::mutex> hold(logLock);
    return messages;
}

const void* Host::getExtension(const clap_host_t* h, const char* id) {
    Host* self = of(h);
    // Counted before the id is looked at, so null and refused ids count too. The tables returned
    // live inside the Host and last as long as it does.
    ++self->extensionQueries;
    const Offers& o = self->offers;
    if (id == nullptr) return nullptr;
    if (o.threadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &self->threadCheck;
    if (o.log && std::strcmp(id, CLAP_EXT_LOG) == 0) return &self->logExt;
    if (o.params && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &self->params;
    if (o.state && std::strcmp(id, CLAP_EXT_STATE) == 0) return &self->state;
    if (o.latency && std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &self->latency;
    if (o.tail && std::strcmp(id, CLAP_EXT_TAIL) == 0) return &self->tail;
    return nullptr;
}

void Host::request(const clap_host_t* h) { ++of(h)->requests; }

bool Host::isMainThread(const clap_host_t* h) { return std::this_thread::get_id() == of(h)->mainThread; }

bool Host::isAudioThread(const clap_host_t* h) {
    const Host* self = of(h);
    const std::thread::id me = std::this_thread::get_id();
    // A default-constructed id means no thread was named. Naming the main thread makes both thread
    // checks answer true there.
    return self->audioThread == std::thread::id{} ? me != self->mainThread : me == self->audioThread;
}

void Host::onMain() {
    // Only counts, so the run goes on and the test can read wrongThread afterwards.
    if (std::this_thread::get_id() != mainThread) ++wrongThread;
}

void Host::log(const clap_host_t* h, std::int32_t severity, const char* message) {
    Host* self = of(h);
    std::lock_guard<std::mutex> hold(self->logLock);
    // A null message is replaced because appending a null char pointer to a string is undefined.
    // Severity 2 with "x" is kept as "2: x".
    self->messages.push_back(std::to_string(severity) + ": " + (message ? message : "(null)"));
}

void Host::rescan(const clap_host_t* h, std::uint32_t flags) {
    Host* self = of(h);
    self->onMain();
    ++self->rescans;
    // Flags add up over calls: 1 and then 4 leave 5.
    self->rescanFlags |= flags;
}

void Host::clear(const clap_host_t* h, clap_id, std::uint32_t) { of(h)->onMain(); }
void Host::requestFlush(const clap_host_t* h) { ++of(h)->requests; }
void Host::markDirty(const clap_host_t* h) { of(h)->onMain(); }
void Host::latencyChanged(const clap_host_t* h) { of(h)->onMain(); }

// No onMain here, since the tail extension makes this call from the audio thread.
void Host::tailChanged(const clap_host_t* h) { ++of(h)->tailChanges; }

}  // namespace clap_host
