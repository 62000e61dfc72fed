// FUnknown and IPluginBase: the slots every interface starts with.
//
// An interface pointer is the address of a pointer to a function table; every
// function takes that interface pointer first. Contract comments name who may
// call a slot: "any thread", "the host's one thread" (one thread at a time,
// never the audio thread while processing), "audio thread", "state calls".
#pragma once

#include "vst3/base.h"

namespace vst3 {

struct FUnknownVtbl {
    // [any thread] Hands out the face for iid with one reference counted, or null.
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    // [the host's one thread per object] Returns the new count.
    uint32 (*addRef)(void* self);
    // [the host's one thread per object] Returns the new count; 0 freed the object.
    uint32 (*release)(void* self);
};
static_assert(sizeof(FUnknownVtbl) == 3 * sizeof(void*));
static_assert(offsetof(FUnknownVtbl, release) == 16);

struct FUnknown {
    const FUnknownVtbl* vtbl;
};
static_assert(sizeof(FUnknown) == 8);

inline constexpr Uid Steinberg_FUnknown_iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

struct IPluginBaseVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread] First call after creation; context is the host's.
    tresult (*initialize)(void* self, FUnknown* context);
    // [the host's one thread] Last call before the final release.
    tresult (*terminate)(void* self);
};
static_assert(sizeof(IPluginBaseVtbl) == 5 * sizeof(void*));
static_assert(offsetof(IPluginBaseVtbl, terminate) == 32);

inline constexpr Uid Steinberg_IPluginBase_iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

}  // namespace vst3
