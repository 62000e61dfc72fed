/*
 * Implements the stream's interface as static functions that recover the owning MemoryStream from
 * the face pointer, then work on its shared data and position. Each read, write, seek or tell is
 * counted before its checks, so refused and invalid calls show up in the counters too. The
 * switches are consulted on each call, so changing one takes effect from the next call on.
 */
#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

using namespace vst3;

namespace host {

const IBStreamVtbl MemoryStream::vtbl = {
    .queryInterface = MemoryStream::queryInterface,
    .addRef = MemoryStream::addRef,
    .release = MemoryStream::release,
    .read = MemoryStream::read,
    .write = MemoryStream::write,
    .seek = MemoryStream::seek,
    .tell = MemoryStream::tell,
};

tresult MemoryStream::queryInterface(void* self, const char* iid, void** obj) {
    if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IBStream_iid)) {
        *obj = self;
        // A successful query takes a reference, so a caller that releases what it was given brings
        // refs back to the earlier value.
        ++of(self)->refs;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 MemoryStream::addRef(void* self) { return ++of(self)->refs; }
uint32 MemoryStream::release(void* self) { return --of(self)->refs; }

tresult MemoryStream::read(void* self, void* buffer, int32 numBytes, int32* numBytesRead) {
    MemoryStream* m = of(self);
    ++m->reads;
    m->readSizes.push_back(numBytes);
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    int64 size = static_cast<int64>(m->data.size());
    // The lower bound of 0 covers a position past the end, which seek permits: with 10 bytes and
    // position 12 the difference is -2 and n becomes 0.
    int64 n = std::clamp<int64>(size - m->position, 0, numBytes);
    if (m->readLimit >= 0) n = std::min<int64>(n, m->readLimit);
    if (n > 0) std::memcpy(buffer, m->data.data() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    if (numBytesRead != nullptr && !m->silentCounts) *numBytesRead = static_cast<int32>(n);
    // A short read still answers kResultOk; the shortfall shows in the count, which silentCounts
    // withholds.
    return kResultOk;
}

tresult MemoryStream::write(void* self, void* buffer, int32 numBytes, int32* numBytesWritten) {
    MemoryStream* m = of(self);
    ++m->writes;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
    int64 n = numBytes;
    if (m->writeLimit >= 0) n = std::min<int64>(n, m->writeLimit);
    if (n > 0) {
        std::size_t end = static_cast<std::size_t>(m->position + n);
        // Data only ever grows here, and a gap left by seeking past the end fills with zeros: 4
        // bytes held, position 6 and n of 2 give a size of 8.
        if (m->data.size() < end) m->data.resize(end);
        std::memcpy(m->data.data() + m->position, buffer, static_cast<std::size_t>(n));
    }
    m->position += n;
    if (numBytesWritten != nullptr && !m->silentCounts) *numBytesWritten = static_cast<int32>(n);
    return kResultOk;
}

tresult MemoryStream::seek(void* self, int64 pos, int32 mode, int64* result) {
    MemoryStream* m = of(self);
    ++m->seeks;
    if (m->refuseSeek) return kResultFalse;
    int64 base = 0;
    switch (mode) {
        case kIBSeekSet: base = 0; break;
        case kIBSeekCur: base = m->position; break;
        case kIBSeekEnd: base = static_cast<int64>(m->data.size()); break;
        default: return kInvalidArgument;
    }
    int64 to = 0;
    // Position is assigned only after both tests pass, so a rejected seek leaves it where it was.
    if (__builtin_add_overflow(base, pos, &to) || to < 0) return kInvalidArgument;
    m->position = to;
    if (result != nullptr) *result = m->position;
    return kResultOk;
}

tresult MemoryStream::tell(void* self, int64* pos) {
    MemoryStream* m = of(self);
    ++m->tells;
    if (m->refuseTell || pos == nullptr) return kResultFalse;
    *pos = m->position;
    return kResultOk;
}

}  // namespace host
