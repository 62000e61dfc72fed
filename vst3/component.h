// IComponent: the processor's component face, its buses and its state.
#pragma once

#include "vst3/stream.h"

namespace vst3 {

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum BusFlags : uint32 { kDefaultActive = 1, kIsControlVoltage = 2 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12);

struct IComponentVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread] IPluginBase
    tresult (*initialize)(void* self, FUnknown* context);
    tresult (*terminate)(void* self);
    // [the host's one thread] 16 bytes out.
    tresult (*getControllerClassId)(void* self, char* classId);
    // [the host's one thread, before initialize]
    tresult (*setIoMode)(void* self, IoMode mode);
    // [the host's one thread, any state]
    int32 (*getBusCount)(void* self, MediaType type, BusDirection dir);
    tresult (*getBusInfo)(void* self, MediaType type, BusDirection dir, int32 index, BusInfo* bus);
    tresult (*getRoutingInfo)(void* self, RoutingInfo* inInfo, RoutingInfo* outInfo);
    // [the host's one thread, not while processing]
    tresult (*activateBus)(void* self, MediaType type, BusDirection dir, int32 index, TBool state);
    tresult (*setActive)(void* self, TBool state);
    // [state calls: any thread but the audio thread, also while processing]
    tresult (*setState)(void* self, IBStream* state);
    tresult (*getState)(void* self, IBStream* state);
};
static_assert(sizeof(IComponentVtbl) == 14 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getControllerClassId) == 5 * 8 &&
              offsetof(IComponentVtbl, activateBus) == 10 * 8 && offsetof(IComponentVtbl, setActive) == 11 * 8 &&
              offsetof(IComponentVtbl, getState) == 13 * 8);

struct IComponent {
    const IComponentVtbl* vtbl;
};
static_assert(sizeof(IComponent) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IComponent_iid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

}  // namespace vst3
