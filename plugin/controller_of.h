// The edit controller, once for every product: the mono flanger's
// `controller` (plugin/controller.h) and the stereo one's `stereoController`
// (plugin/stereo/stereo_controller.h) differ only in their parameter table
// and the state format they read.
//
// ControllerOf<C> holds the operations of both faces for the object C and
// its two function tables. Each object has the fields vtblIEditController,
// vtblIMidiMapping, refCount (the object convention, plugin/object.h), then
// context, parameters (one plain value per parameter) and componentHandler.
// Its ControllerKind<C> is the flanger it edits (MonoFlanger or
// StereoFlanger, data/products.h), of which it uses parameterCount, table(),
// stateSize and stateDecode.
//
// The operations are defined in controller_ops.h; each product instantiates
// ControllerOf<C> once.
//
// Names: ControllerOf<C> is the controller's operations over the object C,
// ControllerKind<C> what a product gives them, controller_detail their helpers.
#pragma once

#include "plugin/object.h"
#include "vst3/controller.h"

template <class C>
struct ControllerKind;

template <class C>
struct ControllerOf {
    static C* ofEditController(void* face) { return objectOfFace<C, 0>(face); }
    static C* ofMidiMapping(void* face) { return objectOfFace<C, 1>(face); }

    // A new zero-filled object with a count of 1, handed out through its
    // IEditController face (the factory's createInstance).
    static vst3::tresult create(const char* iid, void** obj);
    // The query shared by both faces; takes the block start.
    static vst3::tresult queryInterface(C* c, const char* iid, void** obj);

    static vst3::tresult initialize(void* self, vst3::FUnknown* context);
    static vst3::tresult terminate(void* self);
    static vst3::tresult setComponentState(void* self, vst3::IBStream* state);
    static vst3::tresult setState(void* self, vst3::IBStream* state);
    static vst3::tresult getState(void* self, vst3::IBStream* state);
    static vst3::int32 getParameterCount(void* self);
    static vst3::tresult getParameterInfo(void* self, vst3::int32 paramIndex, vst3::ParameterInfo* info);
    static vst3::tresult getParamStringByValue(void* self, vst3::ParamID id, vst3::ParamValue valueNormalized,
                                               vst3::TChar* string);
    static vst3::tresult getParamValueByString(void* self, vst3::ParamID id, vst3::TChar* string,
                                               vst3::ParamValue* valueNormalized);
    static vst3::ParamValue normalizedParamToPlain(void* self, vst3::ParamID id, vst3::ParamValue valueNormalized);
    static vst3::ParamValue plainParamToNormalized(void* self, vst3::ParamID id, vst3::ParamValue plainValue);
    static vst3::ParamValue getParamNormalized(void* self, vst3::ParamID id);
    static vst3::tresult setParamNormalized(void* self, vst3::ParamID id, vst3::ParamValue value);
    static vst3::tresult setComponentHandler(void* self, vst3::IComponentHandler* handler);
    static vst3::IPlugView* createView(void* self, vst3::FIDString name);
    static vst3::tresult getMidiControllerAssignment(void* self, vst3::int32 busIndex, vst3::int16 channel,
                                                     vst3::CtrlNumber midiControllerNumber, vst3::ParamID* id);

    static const vst3::IEditControllerVtbl vtblIEditController;
    static const vst3::IMidiMappingVtbl vtblIMidiMapping;
};
