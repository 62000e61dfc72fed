// Modules that fail to load in one particular way, built three times:
// FAKE_NO_FACTORY exports no GetPluginFactory, FAKE_ENTRY_FALSE has an entry
// function that says no, FAKE_NO_EFFECT has a factory without an audio
// effect class.
#include "vst3/factory.h"

using namespace vst3;

namespace {
tresult query(void*, const char*, void** obj) {
    *obj = nullptr;
    return kNoInterface;
}
uint32 ref(void*) { return 1; }
tresult factoryInfo(void*, PFactoryInfo*) { return kResultOk; }
int32 countClasses(void*) { return 1; }
tresult classInfo(void*, int32 index, PClassInfo* info) {
    if (index != 0) return kInvalidArgument;
    *info = PClassInfo{};
    __builtin_memcpy(info->category, "Component Controller Class", 27);
    __builtin_memcpy(info->name, "Only a controller", 18);
    return kResultOk;
}
tresult create(void*, FIDString, FIDString, void** obj) {
    *obj = nullptr;
    return kNoInterface;
}
tresult classInfo2(void*, int32, PClassInfo2*) { return kResultFalse; }
tresult classInfoW(void*, int32, PClassInfoW*) { return kResultFalse; }
tresult hostContext(void*, FUnknown*) { return kResultOk; }
const IPluginFactory3Vtbl vtbl = {query,     ref,    ref,        factoryInfo, countClasses,
                                  classInfo, create, classInfo2, classInfoW,  hostContext};
// The module without GetPluginFactory keeps the factory it never hands out.
[[maybe_unused]] IPluginFactory3 factory{&vtbl};
}  // namespace

extern "C" {
__attribute__((visibility("default"))) bool ModuleEntry(void*) {
#if defined(FAKE_ENTRY_FALSE)
    return false;
#else
    return true;
#endif
}
__attribute__((visibility("default"))) bool ModuleExit() { return true; }
#if !defined(FAKE_NO_FACTORY)
__attribute__((visibility("default"))) IPluginFactory3* GetPluginFactory() { return &factory; }
#endif
}
