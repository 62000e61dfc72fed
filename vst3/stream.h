// IBStream: the host's byte stream for component states and presets.
#pragma once

#include "vst3/funknown.h"

namespace vst3 {

enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

struct IBStreamVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [state calls] numBytesRead may be null.
    tresult (*read)(void* self, void* buffer, int32 numBytes, int32* numBytesRead);
    // [state calls] numBytesWritten may be null.
    tresult (*write)(void* self, void* buffer, int32 numBytes, int32* numBytesWritten);
    // [state calls] result may be null.
    tresult (*seek)(void* self, int64 pos, int32 mode, int64* result);
    // [state calls]
    tresult (*tell)(void* self, int64* pos);
};
static_assert(sizeof(IBStreamVtbl) == 7 * sizeof(void*));
static_assert(offsetof(IBStreamVtbl, read) == 24 && offsetof(IBStreamVtbl, seek) == 40 &&
              offsetof(IBStreamVtbl, tell) == 48);

struct IBStream {
    const IBStreamVtbl* vtbl;
};
static_assert(sizeof(IBStream) == sizeof(void*));

inline constexpr Uid Steinberg_IBStream_iid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

}  // namespace vst3
