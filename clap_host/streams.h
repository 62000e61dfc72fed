// State streams as hosts hand them out: a byte buffer read or written at
// most `chunk` bytes per call (0: all at once), optionally failing with -1
// once a number of bytes has passed.
#pragma once

#include <cstdint>
#include <vector>

#include "clap_abi/stream.h"

namespace clap_host {

class InStream {
public:
    explicit InStream(std::vector<std::uint8_t> bytes, std::uint64_t chunk = 0, std::int64_t failAt = -1);
    const clap::clap_istream_t* stream() const { return &face; }
    int reads = 0;

private:
    static std::int64_t CLAP_ABI read(const clap::clap_istream_t* s, void* buffer, std::uint64_t size);
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    std::uint64_t chunk;
    std::int64_t failAt;
    clap::clap_istream_t face;
};

class OutStream {
public:
    explicit OutStream(std::uint64_t chunk = 0, std::int64_t failAt = -1, bool stall = false);
    const clap::clap_ostream_t* stream() const { return &face; }
    std::vector<std::uint8_t> bytes;
    int writes = 0;

private:
    static std::int64_t CLAP_ABI write(const clap::clap_ostream_t* s, const void* buffer, std::uint64_t size);
    std::uint64_t chunk;
    std::int64_t failAt;
    bool stall;  // takes nothing: answers 0
    clap::clap_ostream_t face;
};

}  // namespace clap_host
