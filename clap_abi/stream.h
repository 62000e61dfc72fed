// The host's byte streams for state. No seek, tell or length: a reader reads
// until 0.
#pragma once

#include "clap_abi/base.h"

namespace clap {

struct clap_istream_t {
    void* ctx;  // the host's own
    // Bytes read (maybe fewer than asked), 0 at the end, -1 on error.
    std::int64_t(CLAP_ABI* read)(const clap_istream_t* stream, void* buffer, std::uint64_t size);
};
static_assert(sizeof(clap_istream_t) == 16 && alignof(clap_istream_t) == 8);
static_assert(offsetof(clap_istream_t, read) == 8);

struct clap_ostream_t {
    void* ctx;  // the host's own
    // Bytes written (maybe fewer than offered), -1 on error.
    std::int64_t(CLAP_ABI* write)(const clap_ostream_t* stream, const void* buffer, std::uint64_t size);
};
static_assert(sizeof(clap_ostream_t) == 16 && alignof(clap_ostream_t) == 8);
static_assert(offsetof(clap_ostream_t, write) == 8);

}  // namespace clap
