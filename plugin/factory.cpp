// The plug-in factory: vendor information, the two class descriptions in all
// three formats, and creation of processor and controller objects.
#include "plugin/factory.h"

#include <cstdlib>
#include <cstring>

#include "data/descriptions.h"
#include "plugin/controller.h"
#include "plugin/plugin.h"

using namespace vst3;

namespace {

// Writes text with its terminator; the bytes after it stay as the caller had
// them. Text longer than the field is cut so that it still ends inside it.
template <std::size_t N>
void putText(char8 (&field)[N], const char* text) {
    std::size_t n = std::strlen(text);
    if (n > N - 1) n = N - 1;
    std::memcpy(field, text, n);
    field[n] = '\0';
}

template <std::size_t N>
void putTextW(char16 (&field)[N], const char16 (&text)[64]) {
    static_assert(N == 64);
    std::memcpy(field, text, sizeof field);
}

struct ClassText {
    const Uid* cid;
    const char* category;
    const char* name;
    const char16 (*nameW)[64];
    uint32 classFlags;
    const char* subCategories;
};

const ClassText classes[2] = {
    {&dataPluginCID, dataAudioEffectCategory, dataProductName, &dataProductNameW, kDistributable, dataSubCategories},
    {&dataControllerCID, dataControllerCategory, dataControllerName, &dataVST3ControllerNameW, 0, ""},
};

bool validIndex(int32 index) { return index == 0 || index == 1; }

template <class Info>
void putCommon(Info* info, const ClassText& c) {
    std::memcpy(info->cid, c.cid->bytes, 16);
    info->cardinality = kManyInstances;
    putText(info->category, c.category);
}

}  // namespace

// ---------------------------------------------------------------- FUnknown

static tresult factoryQueryInterface(void* self, const char* iid, void** obj) {
    if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginFactory_iid) ||
        sameUid(iid, Steinberg_IPluginFactory2_iid) || sameUid(iid, Steinberg_IPluginFactory3_iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The factory is static and counts no references.
static uint32 factoryAddRef(void*) { return 1; }
static uint32 factoryRelease(void*) { return 1; }

// ---------------------------------------------------------- IPluginFactory

static tresult factoryGetFactoryInfo(void*, PFactoryInfo* info) {
    putText(info->vendor, dataVendor);
    putText(info->url, dataVendorUrl);
    putText(info->email, dataVendorEmail);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

static int32 factoryCountClasses(void*) { return 2; }

static tresult factoryGetClassInfo(void*, int32 index, PClassInfo* info) {
    if (!validIndex(index)) return kInvalidArgument;
    const ClassText& c = classes[index];
    putCommon(info, c);
    putText(info->name, c.name);
    return kResultOk;
}

static tresult factoryCreateInstance(void*, FIDString cid, FIDString iid, void** obj) {
    if (sameUid(cid, dataPluginCID)) {
        int face;
        if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginBase_iid) ||
            sameUid(iid, Steinberg_Vst_IComponent_iid)) {
            face = 0;
        } else if (sameUid(iid, Steinberg_Vst_IAudioProcessor_iid)) {
            face = 1;
        } else if (sameUid(iid, Steinberg_Vst_IProcessContextRequirements_iid)) {
            face = 2;
        } else {
            return kNoInterface;
        }
        auto* p = static_cast<plugin*>(std::malloc(sizeof(plugin)));
        if (p == nullptr) return kOutOfMemory;
        // Zero-filled, so that a host that breaks the call order reads
        // defined values rather than whatever the heap held.
        std::memset(static_cast<void*>(p), 0, sizeof(plugin));
        p->vtblIComponent = &pluginVtblIComponent;
        p->vtblIAudioProcessor = &pluginVtblIAudioProcessor;
        p->vtblIProcessContextRequirements = &pluginVtblIProcessContextRequirements;
        p->refCount = 1;
        p->context = nullptr;
        const void* faces[3] = {&p->vtblIComponent, &p->vtblIAudioProcessor, &p->vtblIProcessContextRequirements};
        *obj = const_cast<void*>(faces[face]);
        return kResultOk;
    }
    if (sameUid(cid, dataControllerCID)) {
        if (!sameUid(iid, Steinberg_FUnknown_iid) && !sameUid(iid, Steinberg_IPluginBase_iid) &&
            !sameUid(iid, Steinberg_Vst_IEditController_iid)) {
            return kNoInterface;
        }
        auto* c = static_cast<controller*>(std::malloc(sizeof(controller)));
        if (c == nullptr) return kOutOfMemory;
        std::memset(static_cast<void*>(c), 0, sizeof(controller));
        c->vtblIEditController = &controllerVtblIEditController;
        c->vtblIMidiMapping = &controllerVtblIMidiMapping;
        c->refCount = 1;
        c->context = nullptr;
        c->componentHandler = nullptr;
        *obj = c;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// --------------------------------------------------------- IPluginFactory2

static tresult factoryGetClassInfo2(void*, int32 index, PClassInfo2* info) {
    if (!validIndex(index)) return kInvalidArgument;
    const ClassText& c = classes[index];
    putCommon(info, c);
    putText(info->name, c.name);
    info->classFlags = c.classFlags;
    putText(info->subCategories, c.subCategories);
    putText(info->vendor, "");
    putText(info->version, dataProductVersion);
    putText(info->sdkVersion, dataSDKVersion);
    return kResultOk;
}

// --------------------------------------------------------- IPluginFactory3

static tresult factoryGetClassInfoUnicode(void*, int32 index, PClassInfoW* info) {
    if (!validIndex(index)) return kInvalidArgument;
    const ClassText& c = classes[index];
    putCommon(info, c);
    putTextW(info->name, *c.nameW);
    info->classFlags = c.classFlags;
    putText(info->subCategories, c.subCategories);
    info->vendor[0] = 0;
    putTextW(info->version, dataProductVersionW);
    putTextW(info->sdkVersion, dataVST3SDKVersionW);
    return kResultOk;
}

// Keeps nothing and counts no reference on the context.
static tresult factorySetHostContext(void*, FUnknown*) { return kNotImplemented; }

static const IPluginFactory3Vtbl factoryVtbl = {
    .queryInterface = factoryQueryInterface,
    .addRef = factoryAddRef,
    .release = factoryRelease,
    .getFactoryInfo = factoryGetFactoryInfo,
    .countClasses = factoryCountClasses,
    .getClassInfo = factoryGetClassInfo,
    .createInstance = factoryCreateInstance,
    .getClassInfo2 = factoryGetClassInfo2,
    .getClassInfoUnicode = factoryGetClassInfoUnicode,
    .setHostContext = factorySetHostContext,
};

IPluginFactory3 factory = {&factoryVtbl};
