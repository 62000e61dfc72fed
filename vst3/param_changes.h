// IParameterChanges and IParamValueQueue: the host's parameter changes of one block.
#pragma once

#include "vst3/funknown.h"

namespace vst3 {

using ParamID = uint32;
using ParamValue = double;

// All 32 bits set, the largest value a ParamID can hold, so no real parameter may use this id.
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// The slot order is the binary contract: moving, inserting or dropping one makes the other side
// call the wrong function. The first three slots are the common base of every interface here.
struct IParamValueQueueVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [audio thread]
    ParamID (*getParameterId)(void* self);
    int32 (*getPointCount)(void* self);
    tresult (*getPoint)(void* self, int32 index, int32* sampleOffset, ParamValue* value);
    tresult (*addPoint)(void* self, int32 sampleOffset, ParamValue value, int32* index);
};
static_assert(sizeof(IParamValueQueueVtbl) == 7 * sizeof(void*));
// The literal 8 is the pointer size, so this holds only on 64-bit targets: getPoint is the sixth
// slot, at 5 * 8 = 40 bytes.
static_assert(offsetof(IParamValueQueueVtbl, getPoint) == 5 * 8);

struct IParamValueQueue {
    const IParamValueQueueVtbl* vtbl;
};
static_assert(sizeof(IParamValueQueue) == sizeof(void*));

struct IParameterChangesVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [audio thread]
    int32 (*getParameterCount)(void* self);
    // The index is a position from 0 to getParameterCount() - 1, not a ParamID; the id comes from
    // the returned queue's getParameterId.
    IParamValueQueue* (*getParameterData)(void* self, int32 index);
    IParamValueQueue* (*addParameterData)(void* self, const ParamID* id, int32* index);
};
static_assert(sizeof(IParameterChangesVtbl) == 6 * sizeof(void*));
static_assert(offsetof(IParameterChangesVtbl, getParameterData) == 4 * 8);

struct IParameterChanges {
    const IParameterChangesVtbl* vtbl;
};
static_assert(sizeof(IParameterChanges) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IParameterChanges_iid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Uid Steinberg_Vst_IParamValueQueue_iid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

}  // namespace vst3
