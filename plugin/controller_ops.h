// The edit controller's operations (definitions of ControllerOf<C>,
// plugin/controller_of.h): its life cycle, the processor's state bytes, the
// parameter list, values, conversions and text, the component handler, the
// missing editor and the empty MIDI mapping, and the two faces.
//
// The controller keeps its own plain values and never calls the processor
// or the host: the host carries changes between the two.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/parameters.h"
#include "plugin/controller_of.h"
#include "plugin/object.h"
#include "plugin/state_read.h"
#include "plugin/value_text.h"

namespace controller_detail {

using namespace vst3;

// The ID's record, or Rate's for an ID the table does not list: the
// conversions must answer with a number.
template <class C>
const ParameterInData& recordOrRate(ParamID id, int* slot) {
    const ParameterTable& table = ControllerKind<C>::table();
    int r = parameterTableRecordOfId(table, id);
    *slot = r < 0 ? 0 : r;
    return table.data[*slot];
}

inline bool twoState(const ParameterInData& r) {
    return (r.flags & (parameterFlagTwoStateA | parameterFlagTwoStateB)) != 0;
}

// A two-state parameter reads as a switch: "On" from 0.5 up, else "Off".
inline void switchText(double plain, TChar* text) {
    const char* word = plain >= 0.5 ? "On" : "Off";
    int n = 0;
    while (word[n] != '\0') {
        text[n] = static_cast<TChar>(word[n]);
        ++n;
    }
    text[n] = 0;
}

// "on" and "off" in any case, else a number as typed (1 and 0 included).
inline double switchValue(const TChar* text) {
    auto lower = [](TChar u) { return u >= u'A' && u <= u'Z' ? static_cast<TChar>(u + 32) : u; };
    if (lower(text[0]) == u'o' && lower(text[1]) == u'n') return 1.0;
    if (lower(text[0]) == u'o' && lower(text[1]) == u'f') return 0.0;
    double v = 0;
    TCharToD(text, &v);
    return v;
}

// The last release gives back the host's component handler too: hosts
// release a controller after terminate without clearing the handler first.
template <class C>
uint32 release(C* c) {
    return objectRelease(c, [](C* last) {
        if (last->componentHandler != nullptr) last->componentHandler->vtbl->release(last->componentHandler);
    });
}

template <class C, int face>
tresult faceQueryInterface(void* self, const char* iid, void** obj) {
    return ControllerOf<C>::queryInterface(objectOfFace<C, face>(self), iid, obj);
}
template <class C, int face>
uint32 faceAddRef(void* self) {
    return objectAddRef(objectOfFace<C, face>(self));
}
template <class C, int face>
uint32 faceRelease(void* self) {
    return release(objectOfFace<C, face>(self));
}

inline bool isEditControllerId(const char* iid) {
    return sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginBase_iid) ||
           sameUid(iid, Steinberg_Vst_IEditController_iid);
}

}  // namespace controller_detail

// ------------------------------------------------------------ the faces

template <class C>
vst3::tresult ControllerOf<C>::create(const char* iid, void** obj) {
    if (!controller_detail::isEditControllerId(iid)) return vst3::kNoInterface;
    auto* c = static_cast<C*>(std::malloc(sizeof(C)));
    if (c == nullptr) return vst3::kOutOfMemory;
    std::memset(static_cast<void*>(c), 0, sizeof(C));
    c->vtblIEditController = &vtblIEditController;
    c->vtblIMidiMapping = &vtblIMidiMapping;
    c->refCount = 1;
    c->context = nullptr;
    c->componentHandler = nullptr;
    *obj = c;
    return vst3::kResultOk;
}

template <class C>
vst3::tresult ControllerOf<C>::queryInterface(C* c, const char* iid, void** obj) {
    void* face = nullptr;
    if (controller_detail::isEditControllerId(iid)) {
        face = &c->vtblIEditController;
    } else if (vst3::sameUid(iid, vst3::Steinberg_Vst_IMidiMapping_iid)) {
        face = &c->vtblIMidiMapping;
    }
    *obj = face;
    if (face == nullptr) return vst3::kNoInterface;
    objectAddRef(c);
    return vst3::kResultOk;
}

// ------------------------------------------------------------ IPluginBase

template <class C>
vst3::tresult ControllerOf<C>::initialize(void* self, vst3::FUnknown* context) {
    C* c = ofEditController(self);
    if (c->context != nullptr) return vst3::kResultFalse;
    // Borrowed: the host keeps the context alive until terminate.
    c->context = context;
    const ParameterTable& table = ControllerKind<C>::table();
    for (std::size_t k = 0; k < table.count; ++k) c->parameters[k] = table.data[k].defaultValue;
    return vst3::kResultOk;
}

template <class C>
vst3::tresult ControllerOf<C>::terminate(void* self) {
    ofEditController(self)->context = nullptr;
    return vst3::kResultOk;
}

// -------------------------------------------------------- IEditController

template <class C>
vst3::tresult ControllerOf<C>::setComponentState(void* self, vst3::IBStream* state) {
    using Kind = ControllerKind<C>;
    C* c = ofEditController(self);
    if (state == nullptr) return vst3::kResultFalse;
    void* buffer = nullptr;
    vst3::int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return vst3::kResultFalse;
    // All values are judged before the first store: they change together or not at all.
    float values[Kind::parameterCount];
    const bool valid = length == static_cast<vst3::int64>(Kind::stateSize) &&
                       Kind::stateDecode(static_cast<const unsigned char*>(buffer), Kind::stateSize, values);
    std::free(buffer);
    if (!valid) return vst3::kResultFalse;
    for (std::size_t k = 0; k < Kind::parameterCount; ++k) {
        c->parameters[k] = parameterAdjustPlain(Kind::table().data[k], static_cast<double>(values[k]));
    }
    return vst3::kResultOk;
}

// The controller saves nothing of its own; the processor's state is the preset.
template <class C>
vst3::tresult ControllerOf<C>::setState(void*, vst3::IBStream*) {
    return vst3::kNotImplemented;
}
template <class C>
vst3::tresult ControllerOf<C>::getState(void*, vst3::IBStream*) {
    return vst3::kNotImplemented;
}

template <class C>
vst3::int32 ControllerOf<C>::getParameterCount(void*) {
    return static_cast<vst3::int32>(ControllerKind<C>::parameterCount);
}

template <class C>
vst3::tresult ControllerOf<C>::getParameterInfo(void*, vst3::int32 paramIndex, vst3::ParameterInfo* info) {
    // Taken as unsigned, so a negative index is refused by the same test.
    if (static_cast<vst3::uint32>(paramIndex) >= ControllerKind<C>::parameterCount) return vst3::kResultFalse;
    if (info == nullptr) return vst3::kInvalidArgument;
    std::memcpy(info, &ControllerKind<C>::table().info[paramIndex], sizeof(vst3::ParameterInfo));
    return vst3::kResultOk;
}

template <class C>
vst3::tresult ControllerOf<C>::getParamStringByValue(void*, vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                     vst3::TChar* string) {
    const ParameterTable& table = ControllerKind<C>::table();
    int r = parameterTableRecordOfId(table, id);
    if (r < 0) return vst3::kResultFalse;
    if (string == nullptr) return vst3::kInvalidArgument;
    // Mapped but not limited: the text shows exactly the value asked about.
    const double plain = parameterMapToPlain(table.data[r], valueNormalized);
    if (controller_detail::twoState(table.data[r])) {
        controller_detail::switchText(plain, string);
    } else {
        valueTextFormat(plain, string);
    }
    return vst3::kResultOk;
}

template <class C>
vst3::tresult ControllerOf<C>::getParamValueByString(void*, vst3::ParamID id, vst3::TChar* string,
                                                     vst3::ParamValue* valueNormalized) {
    const ParameterTable& table = ControllerKind<C>::table();
    int r = parameterTableRecordOfId(table, id);
    if (r < 0) return vst3::kResultFalse;
    if (string == nullptr || valueNormalized == nullptr) return vst3::kInvalidArgument;
    double v = 0;
    if (controller_detail::twoState(table.data[r])) {
        v = controller_detail::switchValue(string);
    } else {
        TCharToD(string, &v);
    }
    // Not limited to [0, 1]: the host decides what to do with 150 %.
    *valueNormalized = parameterMapToNormalized(table.data[r], v);
    return vst3::kResultOk;
}

template <class C>
vst3::ParamValue ControllerOf<C>::normalizedParamToPlain(void*, vst3::ParamID id, vst3::ParamValue valueNormalized) {
    int slot;
    return parameterMapToPlain(controller_detail::recordOrRate<C>(id, &slot), valueNormalized);
}

template <class C>
vst3::ParamValue ControllerOf<C>::plainParamToNormalized(void*, vst3::ParamID id, vst3::ParamValue plainValue) {
    int slot;
    return parameterMapToNormalized(controller_detail::recordOrRate<C>(id, &slot), plainValue);
}

template <class C>
vst3::ParamValue ControllerOf<C>::getParamNormalized(void* self, vst3::ParamID id) {
    int slot;
    const ParameterInData& r = controller_detail::recordOrRate<C>(id, &slot);
    return parameterMapToNormalized(r, ofEditController(self)->parameters[slot]);
}

template <class C>
vst3::tresult ControllerOf<C>::setParamNormalized(void* self, vst3::ParamID id, vst3::ParamValue value) {
    const ParameterTable& table = ControllerKind<C>::table();
    int slot = parameterTableRecordOfId(table, id);
    if (slot < 0) return vst3::kResultFalse;
    // A NaN stored would poison every later answer; a two-state parameter
    // would map it to 0, so it is refused before the mapping too.
    if (std::isnan(value)) return vst3::kResultFalse;
    double plain = parameterAdjustPlain(table.data[slot], parameterMapToPlain(table.data[slot], value));
    // The limit lets a NaN through.
    if (std::isnan(plain)) return vst3::kResultFalse;
    ofEditController(self)->parameters[slot] = plain;
    return vst3::kResultOk;
}

template <class C>
vst3::tresult ControllerOf<C>::setComponentHandler(void* self, vst3::IComponentHandler* handler) {
    C* c = ofEditController(self);
    if (handler == c->componentHandler) return vst3::kResultOk;
    if (c->componentHandler != nullptr) c->componentHandler->vtbl->release(c->componentHandler);
    c->componentHandler = handler;
    if (handler != nullptr) handler->vtbl->addRef(handler);
    return vst3::kResultOk;
}

// There is no editor: hosts show their generic controls.
template <class C>
vst3::IPlugView* ControllerOf<C>::createView(void*, vst3::FIDString) {
    return nullptr;
}

// ----------------------------------------------------------- IMidiMapping

// No MIDI controller is mapped to any parameter.
template <class C>
vst3::tresult ControllerOf<C>::getMidiControllerAssignment(void*, vst3::int32, vst3::int16, vst3::CtrlNumber,
                                                           vst3::ParamID*) {
    return vst3::kInvalidArgument;
}

// ------------------------------------------------------- the two tables

template <class C>
const vst3::IEditControllerVtbl ControllerOf<C>::vtblIEditController = {
    .queryInterface = controller_detail::faceQueryInterface<C, 0>,
    .addRef = controller_detail::faceAddRef<C, 0>,
    .release = controller_detail::faceRelease<C, 0>,
    .initialize = initialize,
    .terminate = terminate,
    .setComponentState = setComponentState,
    .setState = setState,
    .getState = getState,
    .getParameterCount = getParameterCount,
    .getParameterInfo = getParameterInfo,
    .getParamStringByValue = getParamStringByValue,
    .getParamValueByString = getParamValueByString,
    .normalizedParamToPlain = normalizedParamToPlain,
    .plainParamToNormalized = plainParamToNormalized,
    .getParamNormalized = getParamNormalized,
    .setParamNormalized = setParamNormalized,
    .setComponentHandler = setComponentHandler,
    .createView = createView,
};

template <class C>
const vst3::IMidiMappingVtbl ControllerOf<C>::vtblIMidiMapping = {
    .queryInterface = controller_detail::faceQueryInterface<C, 1>,
    .addRef = controller_detail::faceAddRef<C, 1>,
    .release = controller_detail::faceRelease<C, 1>,
    .getMidiControllerAssignment = getMidiControllerAssignment,
};
