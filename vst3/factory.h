// The plug-in factory: IPluginFactory, IPluginFactory2, IPluginFactory3 and
// the class description records.
#pragma once

#include "vst3/funknown.h"

namespace vst3 {

// Text fields have fixed sizes, terminating zero included, so longer strings must be cut to fit:
// vendor holds 63 characters at most. 64 + 256 + 128 puts flags at 448.
struct PFactoryInfo {
    enum : int32 { kNoFlags = 0, kClassesDiscardable = 1, kComponentNonDiscardable = 8, kUnicode = 16 };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);

// Value for the cardinality field of the class records: no limit on the number of instances.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    // Sixteen raw bytes, not a string: there is no terminator and zero bytes may occur, so copy
    // and compare it by size, as sameUid does.
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);

// The first 116 bytes match PClassInfo field for field; the additions start at classFlags.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

// Only name, vendor, version and sdkVersion become 16-bit text; category and subCategories stay
// 8-bit. The wider name takes 128 bytes, which moves classFlags from 116 to 52 + 128 = 180, so
// this record cannot be read as a PClassInfo2.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

// A bit for classFlags: the processor and its controller can run apart, even in different
// processes, so they must not rely on shared memory.
inline constexpr uint32 kDistributable = 1;

// The factory's slots are the IPluginFactory3 layout; the first seven are
// IPluginFactory and the first eight IPluginFactory2.
struct IPluginFactory3Vtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [any thread] Vendor, url, e-mail and flags.
    tresult (*getFactoryInfo)(void* self, PFactoryInfo* info);
    // [any thread]
    int32 (*countClasses)(void* self);
    // [any thread] index 0 .. countClasses-1.
    tresult (*getClassInfo)(void* self, int32 index, PClassInfo* info);
    // [any thread] cid and iid point to 16-byte IDs.
    tresult (*createInstance)(void* self, FIDString cid, FIDString iid, void** obj);
    // [any thread]
    tresult (*getClassInfo2)(void* self, int32 index, PClassInfo2* info);
    // [any thread]
    tresult (*getClassInfoUnicode)(void* self, int32 index, PClassInfoW* info);
    // [the host's one thread]
    tresult (*setHostContext)(void* self, FUnknown* context);
};
static_assert(sizeof(IPluginFactory3Vtbl) == 10 * sizeof(void*));
// Positions count from 0, so slot 6 ends the IPluginFactory part and slot 7 ends IPluginFactory2.
// A new entry before either would break hosts that know only the older tables.
static_assert(offsetof(IPluginFactory3Vtbl, createInstance) == 6 * 8 &&
              offsetof(IPluginFactory3Vtbl, getClassInfo2) == 7 * 8 &&
              offsetof(IPluginFactory3Vtbl, setHostContext) == 9 * 8);

// Because the older tables are prefixes of this one, a single object can answer all three factory
// IDs below with the same pointer.
struct IPluginFactory3 {
    const IPluginFactory3Vtbl* vtbl;
};
static_assert(sizeof(IPluginFactory3) == sizeof(void*));

inline constexpr Uid Steinberg_IPluginFactory_iid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
// Off Windows this ID begins with the byte 00, so a string comparison would stop at once; it needs
// the 16-byte comparison.
inline constexpr Uid Steinberg_IPluginFactory2_iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid Steinberg_IPluginFactory3_iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

}  // namespace vst3
