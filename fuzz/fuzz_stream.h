// A host's IBStream whose every answer comes from the fuzzer's input: the
// length it claims, where it stands when handed over, which seek and tell
// calls it refuses, how short each read is and whether it reports the count.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vst3/stream.h"

namespace fuzz {

struct FuzzStream {
    const vst3::IBStreamVtbl* vtbl;

    std::vector<std::uint8_t> bytes;  // what a read can deliver
    std::int64_t end = 0;             // where kIBSeekEnd lands, the claimed length
    std::int64_t pos = 0;
    std::uint8_t refuseSeek = 0;           // bit k: refuse seek call k (first eight)
    std::uint8_t refuseTell = 0;           // bit k: refuse tell call k
    std::uint8_t silentRead = 0;           // bit k: read call k writes no count
    std::vector<std::int32_t> readLimits;  // per read call: most bytes delivered, < 0 for no limit
    int seeks = 0, tells = 0, reads = 0;

    // Draws the behaviour first, then takes the rest of the input (up to
    // maxBytes) as the contents.
    static FuzzStream draw(FuzzedDataProvider& in, std::size_t maxBytes);

    // The behaviour of a well-behaved host around the given bytes.
    static FuzzStream of(const std::uint8_t* data, std::size_t n);

    vst3::IBStream* face() { return reinterpret_cast<vst3::IBStream*>(this); }

    // The answers a stateRead that follows the rules gets: true when its
    // seek to the end, tell and seek to 0 are all granted, the claimed
    // length is `want` and its one read of `want` bytes is delivered whole.
    bool deliversWhole(std::int64_t want) const;
};

namespace detail {
inline FuzzStream* self(void* s) { return static_cast<FuzzStream*>(s); }

inline vst3::tresult query(void*, const char*, void** obj) {
    if (obj) *obj = nullptr;
    return vst3::kNoInterface;
}
inline vst3::uint32 ref(void*) { return 1; }

inline vst3::tresult read(void* s, void* buffer, vst3::int32 n, vst3::int32* got) {
    FuzzStream* f = self(s);
    const int call = f->reads++;
    std::int64_t count = n < 0 ? 0 : n;
    if (call < static_cast<int>(f->readLimits.size()) && f->readLimits[call] >= 0 && f->readLimits[call] < count)
        count = f->readLimits[call];
    const std::int64_t avail = f->pos >= 0 && f->pos < static_cast<std::int64_t>(f->bytes.size())
                                   ? static_cast<std::int64_t>(f->bytes.size()) - f->pos
                                   : 0;
    if (count > avail) count = avail;
    if (count > 0) std::memcpy(buffer, f->bytes.data() + f->pos, static_cast<std::size_t>(count));
    f->pos += count;
    const bool silent = call < 8 && ((f->silentRead >> call) & 1u);
    if (got && !silent) *got = static_cast<vst3::int32>(count);
    return count == n ? vst3::kResultOk : vst3::kResultFalse;
}

inline vst3::tresult write(void*, void*, vst3::int32, vst3::int32* written) {
    if (written) *written = 0;
    return vst3::kNotImplemented;
}

inline vst3::tresult seek(void* s, vst3::int64 to, vst3::int32 mode, vst3::int64* result) {
    FuzzStream* f = self(s);
    const int call = f->seeks++;
    if (call < 8 && ((f->refuseSeek >> call) & 1u)) return vst3::kResultFalse;
    std::int64_t base = mode == vst3::kIBSeekSet ? 0 : mode == vst3::kIBSeekCur ? f->pos : f->end;
    if (mode != vst3::kIBSeekSet && mode != vst3::kIBSeekCur && mode != vst3::kIBSeekEnd) return vst3::kInvalidArgument;
    f->pos = static_cast<std::int64_t>(static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(to));
    if (result) *result = f->pos;
    return vst3::kResultOk;
}

inline vst3::tresult tell(void* s, vst3::int64* at) {
    FuzzStream* f = self(s);
    const int call = f->tells++;
    if (call < 8 && ((f->refuseTell >> call) & 1u)) return vst3::kResultFalse;
    if (at) *at = f->pos;
    return vst3::kResultOk;
}

inline constexpr vst3::IBStreamVtbl vtbl = {
    .queryInterface = query, .addRef = ref, .release = ref, .read = read, .write = write, .seek = seek, .tell = tell};
}  // namespace detail

inline FuzzStream FuzzStream::of(const std::uint8_t* data, std::size_t n) {
    FuzzStream f{};
    f.vtbl = &detail::vtbl;
    f.bytes.assign(data, data + n);
    f.end = static_cast<std::int64_t>(n);
    return f;
}

inline FuzzStream FuzzStream::draw(FuzzedDataProvider& in, std::size_t maxBytes) {
    FuzzStream f{};
    f.vtbl = &detail::vtbl;
    const std::uint8_t mode = in.ConsumeIntegral<std::uint8_t>();
    // Mostly honest streams, so that the fuzzer spends its time on contents.
    if (mode & 0x80) {
        f.refuseSeek = in.ConsumeIntegral<std::uint8_t>();
        f.refuseTell = in.ConsumeIntegral<std::uint8_t>();
        f.silentRead = in.ConsumeIntegral<std::uint8_t>();
        const int limits = in.ConsumeIntegralInRange(0, 4);
        for (int k = 0; k < limits; ++k) f.readLimits.push_back(in.ConsumeIntegralInRange<std::int32_t>(-1, 16));
    }
    const bool claims = mode & 0x40;
    const std::int64_t claimed = claims ? in.ConsumeIntegral<std::int64_t>() : 0;  // absurd lengths included
    if (mode & 0x20) f.pos = in.ConsumeIntegral<std::int64_t>();                   // handed over anywhere
    f.bytes = in.ConsumeBytes<std::uint8_t>(maxBytes);
    f.end = claims ? claimed : static_cast<std::int64_t>(f.bytes.size());
    return f;
}

inline bool FuzzStream::deliversWhole(std::int64_t want) const {
    if (refuseSeek & 0x3u) return false;  // seek to the end, then to 0
    if (refuseTell & 0x1u) return false;
    if (end != want) return false;
    if (want <= 0) return true;
    if (static_cast<std::int64_t>(bytes.size()) < want) return false;
    if (silentRead & 0x1u) return false;
    if (!readLimits.empty() && readLimits[0] >= 0 && readLimits[0] < want) return false;
    return true;
}

}  // namespace fuzz
