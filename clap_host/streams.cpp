/*
 * Serves state bytes from memory and collects them there, with short transfers and errors on
 * demand. The callbacks find their object through ctx, so it must stay in place while its stream
 * is in use.
 */
#include "clap_host/streams.h"

#include <algorithm>
#include <cstring>

using namespace clap;

namespace clap_host {

InStream::InStream(std::vector<std::uint8_t> bytes, std::uint64_t c, std::int64_t f)
    : data(std::move(bytes)), chunk(c), failAt(f), face{this, read} {}

std::int64_t InStream::read(const clap_istream_t* s, void* buffer, std::uint64_t size) {
    auto* self = static_cast<InStream*>(s->ctx);
    ++self->reads;
    // Tested only between calls: with failAt 10, chunk 8 and enough data, two reads give 8 bytes
    // each and the third gives -1.
    if (self->failAt >= 0 && self->at >= static_cast<std::size_t>(self->failAt)) return -1;
    // at never passes the data's size, so this cannot wrap; at the end n is 0.
    std::uint64_t n = std::min<std::uint64_t>(size, self->data.size() - self->at);
    if (self->chunk != 0) n = std::min(n, self->chunk);
    if (n != 0) std::memcpy(buffer, self->data.data() + self->at, n);
    self->at += n;
    return static_cast<std::int64_t>(n);
}

OutStream::OutStream(std::uint64_t c, std::int64_t f, bool s) : chunk(c), failAt(f), stall(s), face{this, write} {}

std::int64_t OutStream::write(const clap_ostream_t* s, const void* buffer, std::uint64_t size) {
    auto* self = static_cast<OutStream*>(s->ctx);
    ++self->writes;
    // Comes first, so a stalled stream never reports -1.
    if (self->stall) return 0;
    if (self->failAt >= 0 && self->bytes.size() >= static_cast<std::size_t>(self->failAt)) return -1;
    std::uint64_t n = self->chunk == 0 ? size : std::min(size, self->chunk);
    const auto* b = static_cast<const std::uint8_t*>(buffer);
    self->bytes.insert(self->bytes.end(), b, b + n);
    return static_cast<std::int64_t>(n);
}

}  // namespace clap_host
