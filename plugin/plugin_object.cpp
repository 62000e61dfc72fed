// The processor's faces: query, references and the three function tables.
#include <cstdlib>

#include "plugin/object.h"
#include "plugin/plugin.h"

using namespace vst3;

tresult pluginQueryInterface(plugin* p, const char* iid, void** obj) {
    void* face = nullptr;
    if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginBase_iid) ||
        sameUid(iid, Steinberg_Vst_IComponent_iid)) {
        face = &p->vtblIComponent;
    } else if (sameUid(iid, Steinberg_Vst_IAudioProcessor_iid)) {
        face = &p->vtblIAudioProcessor;
    } else if (sameUid(iid, Steinberg_Vst_IProcessContextRequirements_iid)) {
        face = &p->vtblIProcessContextRequirements;
    }
    *obj = face;
    if (face == nullptr) return kNoInterface;
    objectAddRef(p);
    return kResultOk;
}

// The last release frees the delay memory too: a host that releases an
// active processor without terminate must not leave it behind.
static uint32 pluginRelease(plugin* p) {
    return objectRelease(p, [](plugin* last) { std::free(last->mem); });
}

// ------------------------------------------------------------ IComponent

static tresult pluginIComponentQueryInterface(void* self, const char* iid, void** obj) {
    return pluginQueryInterface(pluginOfComponent(self), iid, obj);
}
static uint32 pluginIComponentAddRef(void* self) { return objectAddRef(pluginOfComponent(self)); }
static uint32 pluginIComponentRelease(void* self) { return pluginRelease(pluginOfComponent(self)); }

const IComponentVtbl pluginVtblIComponent = {
    .queryInterface = pluginIComponentQueryInterface,
    .addRef = pluginIComponentAddRef,
    .release = pluginIComponentRelease,
    .initialize = pluginInitialize,
    .terminate = pluginTerminate,
    .getControllerClassId = pluginGetControllerClassId,
    .setIoMode = pluginSetIoMode,
    .getBusCount = pluginGetBusCount,
    .getBusInfo = pluginGetBusInfo,
    .getRoutingInfo = pluginGetRoutingInfo,
    .activateBus = pluginActivateBus,
    .setActive = pluginSetActive,
    .setState = pluginSetState,
    .getState = pluginGetState,
};

// ------------------------------------------------------- IAudioProcessor

static tresult pluginIAudioProcessorQueryInterface(void* self, const char* iid, void** obj) {
    return pluginQueryInterface(pluginOfProcessor(self), iid, obj);
}
static uint32 pluginIAudioProcessorAddRef(void* self) { return objectAddRef(pluginOfProcessor(self)); }
static uint32 pluginIAudioProcessorRelease(void* self) { return pluginRelease(pluginOfProcessor(self)); }

const IAudioProcessorVtbl pluginVtblIAudioProcessor = {
    .queryInterface = pluginIAudioProcessorQueryInterface,
    .addRef = pluginIAudioProcessorAddRef,
    .release = pluginIAudioProcessorRelease,
    .setBusArrangements = pluginSetBusArrangements,
    .getBusArrangement = pluginGetBusArrangement,
    .canProcessSampleSize = pluginCanProcessSampleSize,
    .getLatencySamples = pluginGetLatencySamples,
    .setupProcessing = pluginSetupProcessing,
    .setProcessing = pluginSetProcessing,
    .process = pluginProcess,
    .getTailSamples = pluginGetTailSamples,
};

// ------------------------------------------- IProcessContextRequirements

static tresult pluginIProcessContextRequirementsQueryInterface(void* self, const char* iid, void** obj) {
    return pluginQueryInterface(pluginOfRequirements(self), iid, obj);
}
static uint32 pluginIProcessContextRequirementsAddRef(void* self) { return objectAddRef(pluginOfRequirements(self)); }
static uint32 pluginIProcessContextRequirementsRelease(void* self) { return pluginRelease(pluginOfRequirements(self)); }

const IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements = {
    .queryInterface = pluginIProcessContextRequirementsQueryInterface,
    .addRef = pluginIProcessContextRequirementsAddRef,
    .release = pluginIProcessContextRequirementsRelease,
    .getProcessContextRequirements = pluginGetProcessContextRequirements,
};
