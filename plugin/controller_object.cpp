// The controller's faces: query, references and the two function tables.
#include "plugin/controller.h"
#include "plugin/object.h"

using namespace vst3;

tresult controllerQueryInterface(controller* c, const char* iid, void** obj) {
    void* face = nullptr;
    if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginBase_iid) ||
        sameUid(iid, Steinberg_Vst_IEditController_iid)) {
        face = &c->vtblIEditController;
    } else if (sameUid(iid, Steinberg_Vst_IMidiMapping_iid)) {
        face = &c->vtblIMidiMapping;
    }
    *obj = face;
    if (face == nullptr) return kNoInterface;
    objectAddRef(c);
    return kResultOk;
}

// The last release gives back the host's component handler too: hosts
// release a controller after terminate without clearing the handler first.
static uint32 controllerRelease(controller* c) {
    return objectRelease(c, [](controller* last) {
        if (last->componentHandler != nullptr) last->componentHandler->vtbl->release(last->componentHandler);
    });
}

// ------------------------------------------------------- IEditController

static tresult controllerIEditControllerQueryInterface(void* self, const char* iid, void** obj) {
    return controllerQueryInterface(controllerOfEditController(self), iid, obj);
}
static uint32 controllerIEditControllerAddRef(void* self) { return objectAddRef(controllerOfEditController(self)); }
static uint32 controllerIEditControllerRelease(void* self) {
    return controllerRelease(controllerOfEditController(self));
}

const IEditControllerVtbl controllerVtblIEditController = {
    .queryInterface = controllerIEditControllerQueryInterface,
    .addRef = controllerIEditControllerAddRef,
    .release = controllerIEditControllerRelease,
    .initialize = controllerInitialize,
    .terminate = controllerTerminate,
    .setComponentState = controllerSetComponentState,
    .setState = controllerSetState,
    .getState = controllerGetState,
    .getParameterCount = controllerGetParameterCount,
    .getParameterInfo = controllerGetParameterInfo,
    .getParamStringByValue = controllerGetParamStringByValue,
    .getParamValueByString = controllerGetParamValueByString,
    .normalizedParamToPlain = controllerNormalizedParamToPlain,
    .plainParamToNormalized = controllerPlainParamToNormalized,
    .getParamNormalized = controllerGetParamNormalized,
    .setParamNormalized = controllerSetParamNormalized,
    .setComponentHandler = controllerSetComponentHandler,
    .createView = controllerCreateView,
};

// ---------------------------------------------------------- IMidiMapping

static tresult controllerIMidiMappingQueryInterface(void* self, const char* iid, void** obj) {
    return controllerQueryInterface(controllerOfMidiMapping(self), iid, obj);
}
static uint32 controllerIMidiMappingAddRef(void* self) { return objectAddRef(controllerOfMidiMapping(self)); }
static uint32 controllerIMidiMappingRelease(void* self) { return controllerRelease(controllerOfMidiMapping(self)); }

const IMidiMappingVtbl controllerVtblIMidiMapping = {
    .queryInterface = controllerIMidiMappingQueryInterface,
    .addRef = controllerIMidiMappingAddRef,
    .release = controllerIMidiMappingRelease,
    .getMidiControllerAssignment = controllerGetMidiControllerAssignment,
};
