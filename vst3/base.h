// Scalar types, result codes and 16-byte IDs of the VST 3 binary interface.
//
// Everything here that differs between platforms is decided in this file:
// the result-code values and the byte order of IDs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using TUID = char[16];

static_assert(sizeof(char16) == 2 && sizeof(TBool) == 1);

// Result codes: COM values on Windows, small integers elsewhere.
#if defined(_WIN32)
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte interface or class ID, as stored in memory.
struct Uid {
    char bytes[16];
};
static_assert(sizeof(Uid) == 16);

// Builds an ID from the four published 32-bit words. This is the one place
// that knows the platform's byte order: COM GUID order on Windows, each word
// most significant byte first elsewhere.
constexpr Uid makeUid(uint32 w1, uint32 w2, uint32 w3, uint32 w4) {
    Uid u{};
    auto put = [&u](int at, uint32 w, bool littleEndian, int n) {
        for (int i = 0; i < n; ++i) {
            int shift = littleEndian ? 8 * i : 8 * (n - 1 - i);
            u.bytes[at + i] = static_cast<char>((w >> shift) & 0xFFu);
        }
    };
#if defined(_WIN32)
    put(0, w1, true, 4);
    put(4, w2 >> 16, true, 2);
    put(6, w2 & 0xFFFFu, true, 2);
#else
    put(0, w1, false, 4);
    put(4, w2, false, 4);
#endif
    put(8, w3, false, 4);
    put(12, w4, false, 4);
    return u;
}

// IDs are always compared as 16 raw bytes.
inline bool sameUid(const char* id, const Uid& u) { return id != nullptr && std::memcmp(id, u.bytes, 16) == 0; }

}  // namespace vst3
