// The edit controller object: the IEditController face and an IMidiMapping
// face over one block, with its own copy of the three plain values.
//
// Prefix controller: the edit controller object and its operations.
#pragma once

#include <cstdint>

#include "vst3/controller.h"

struct controller {
    const vst3::IEditControllerVtbl* vtblIEditController;
    const vst3::IMidiMappingVtbl* vtblIMidiMapping;
    std::uint32_t refCount;
    vst3::FUnknown* context;                    // borrowed; non-null marks it initialized
    double parameters[3];                       // plain values, Rate, Amount, Feedback
    vst3::IComponentHandler* componentHandler;  // one reference held while not null
};
static_assert(offsetof(controller, vtblIMidiMapping) == sizeof(void*));
static_assert(offsetof(controller, refCount) == 2 * sizeof(void*));

extern const vst3::IEditControllerVtbl controllerVtblIEditController;
extern const vst3::IMidiMappingVtbl controllerVtblIMidiMapping;

// The query shared by both faces; takes the block start.
vst3::tresult controllerQueryInterface(controller* c, const char* iid, void** obj);

vst3::tresult controllerInitialize(void* self, vst3::FUnknown* context);
vst3::tresult controllerTerminate(void* self);
vst3::tresult controllerSetComponentState(void* self, vst3::IBStream* state);
vst3::tresult controllerSetState(void* self, vst3::IBStream* state);
vst3::tresult controllerGetState(void* self, vst3::IBStream* state);
vst3::int32 controllerGetParameterCount(void* self);
vst3::tresult controllerGetParameterInfo(void* self, vst3::int32 paramIndex, vst3::ParameterInfo* info);
vst3::tresult controllerGetParamStringByValue(void* self, vst3::ParamID id, vst3::ParamValue valueNormalized,
                                              vst3::TChar* string);
vst3::tresult controllerGetParamValueByString(void* self, vst3::ParamID id, vst3::TChar* string,
                                              vst3::ParamValue* valueNormalized);
vst3::ParamValue controllerNormalizedParamToPlain(void* self, vst3::ParamID id, vst3::ParamValue valueNormalized);
vst3::ParamValue controllerPlainParamToNormalized(void* self, vst3::ParamID id, vst3::ParamValue plainValue);
vst3::ParamValue controllerGetParamNormalized(void* self, vst3::ParamID id);
vst3::tresult controllerSetParamNormalized(void* self, vst3::ParamID id, vst3::ParamValue value);
vst3::tresult controllerSetComponentHandler(void* self, vst3::IComponentHandler* handler);
vst3::IPlugView* controllerCreateView(void* self, vst3::FIDString name);
vst3::tresult controllerGetMidiControllerAssignment(void* self, vst3::int32 busIndex, vst3::int16 channel,
                                                    vst3::CtrlNumber midiControllerNumber, vst3::ParamID* id);

inline controller* controllerOfEditController(void* face) { return static_cast<controller*>(face); }
inline controller* controllerOfMidiMapping(void* face) {
    return reinterpret_cast<controller*>(static_cast<char*>(face) - sizeof(void*));
}
