// An IBStream over memory, as a host hands one to a state call, with switches
// that make it misbehave the way real hosts' streams sometimes do.
#pragma once

#include <cstdint>
#include <vector>

#include "vst3/stream.h"

namespace host {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes, vst3::int64 start = 0)
        : data(std::move(bytes)), position(start) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // The interface pointer to hand to the module. The stream is owned by the
    // caller: references are counted but the last release frees nothing.
    vst3::IBStream* stream() { return reinterpret_cast<vst3::IBStream*>(&face); }

    std::vector<std::uint8_t> data;
    vst3::int64 position = 0;

    // Switches. A limit of -1 means none; a limited call moves and reports
    // only that many bytes (short read or short write).
    bool refuseSeek = false;      // seek answers kResultFalse and moves nothing
    bool refuseTell = false;      // tell answers kResultFalse and writes nothing
    vst3::int32 readLimit = -1;   // at most this many bytes per read
    vst3::int32 writeLimit = -1;  // at most this many bytes per write
    bool silentCounts = false;    // read/write leave their count pointers alone

    // What the module did with the stream.
    int reads = 0, writes = 0, seeks = 0, tells = 0;
    std::vector<vst3::int32> readSizes;  // byte count asked by each read
    vst3::uint32 refs = 1;

private:
    struct Face {
        const vst3::IBStreamVtbl* vtbl;
        MemoryStream* owner;
    };
    static MemoryStream* of(void* self) { return static_cast<Face*>(self)->owner; }

    static vst3::tresult queryInterface(void* self, const char* iid, void** obj);
    static vst3::uint32 addRef(void* self);
    static vst3::uint32 release(void* self);
    static vst3::tresult read(void* self, void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead);
    static vst3::tresult write(void* self, void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten);
    static vst3::tresult seek(void* self, vst3::int64 pos, vst3::int32 mode, vst3::int64* result);
    static vst3::tresult tell(void* self, vst3::int64* pos);
    static const vst3::IBStreamVtbl vtbl;

    Face face{&vtbl, this};
};

}  // namespace host
