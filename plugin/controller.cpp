// The edit controller's operations: its life cycle, the processor's state
// bytes, the parameter list, values and conversions, the component handler,
// the missing editor and the empty MIDI mapping.
//
// The controller keeps its own three plain values and never calls the
// processor or the host: the host carries changes between the two.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/parameters.h"
#include "data/state_codec.h"
#include "plugin/controller.h"
#include "plugin/state_read.h"

using namespace vst3;

namespace {

// The ID's record, or Rate's for an ID that is none of the three: the
// conversions must answer with a number.
const ParameterInData& recordOrRate(ParamID id, int* slot) {
    int r = parameterRecordOfId(id);
    *slot = r < 0 ? 0 : r;
    return parameterInData[*slot];
}

}  // namespace

// ------------------------------------------------------------ IPluginBase

tresult controllerInitialize(void* self, FUnknown* context) {
    controller* c = controllerOfEditController(self);
    if (c->context != nullptr) return kResultFalse;
    // Borrowed: the host keeps the context alive until terminate.
    c->context = context;
    for (std::size_t k = 0; k < parameterCount; ++k) c->parameters[k] = parameterInData[k].defaultValue;
    return kResultOk;
}

tresult controllerTerminate(void* self) {
    controllerOfEditController(self)->context = nullptr;
    return kResultOk;
}

// -------------------------------------------------------- IEditController

tresult controllerSetComponentState(void* self, IBStream* state) {
    controller* c = controllerOfEditController(self);
    if (state == nullptr) return kResultFalse;
    void* buffer = nullptr;
    int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return kResultFalse;
    // All three are judged before the first store: they change together or not at all.
    float values[parameterCount];
    const bool valid = length == static_cast<int64>(stateSize) &&
                       stateDecode(static_cast<const unsigned char*>(buffer), stateSize, values);
    std::free(buffer);
    if (!valid) return kResultFalse;
    for (std::size_t k = 0; k < parameterCount; ++k) {
        c->parameters[k] = parameterAdjustPlain(parameterInData[k], static_cast<double>(values[k]));
    }
    return kResultOk;
}

// The controller saves nothing of its own; the processor's state is the preset.
tresult controllerSetState(void*, IBStream*) { return kNotImplemented; }
tresult controllerGetState(void*, IBStream*) { return kNotImplemented; }

int32 controllerGetParameterCount(void*) { return static_cast<int32>(parameterCount); }

tresult controllerGetParameterInfo(void*, int32 paramIndex, ParameterInfo* info) {
    // Taken as unsigned, so a negative index is refused by the same test.
    if (static_cast<uint32>(paramIndex) >= parameterCount) return kResultFalse;
    if (info == nullptr) return kInvalidArgument;
    std::memcpy(info, &parameterInfo[paramIndex], sizeof(ParameterInfo));
    return kResultOk;
}

ParamValue controllerNormalizedParamToPlain(void*, ParamID id, ParamValue valueNormalized) {
    int slot;
    return parameterMapToPlain(recordOrRate(id, &slot), valueNormalized);
}

ParamValue controllerPlainParamToNormalized(void*, ParamID id, ParamValue plainValue) {
    int slot;
    return parameterMapToNormalized(recordOrRate(id, &slot), plainValue);
}

ParamValue controllerGetParamNormalized(void* self, ParamID id) {
    int slot;
    const ParameterInData& r = recordOrRate(id, &slot);
    return parameterMapToNormalized(r, controllerOfEditController(self)->parameters[slot]);
}

tresult controllerSetParamNormalized(void* self, ParamID id, ParamValue value) {
    int slot = parameterRecordOfId(id);
    if (slot < 0) return kResultFalse;
    double plain = parameterAdjustPlain(parameterInData[slot], parameterMapToPlain(parameterInData[slot], value));
    // The limit lets a NaN through; storing it would poison every later answer.
    if (std::isnan(plain)) return kResultFalse;
    controllerOfEditController(self)->parameters[slot] = plain;
    return kResultOk;
}

tresult controllerSetComponentHandler(void* self, IComponentHandler* handler) {
    controller* c = controllerOfEditController(self);
    if (handler == c->componentHandler) return kResultOk;
    if (c->componentHandler != nullptr) c->componentHandler->vtbl->release(c->componentHandler);
    c->componentHandler = handler;
    if (handler != nullptr) handler->vtbl->addRef(handler);
    return kResultOk;
}

// There is no editor: hosts show their generic controls.
IPlugView* controllerCreateView(void*, FIDString) { return nullptr; }

// ----------------------------------------------------------- IMidiMapping

// No MIDI controller is mapped to any parameter.
tresult controllerGetMidiControllerAssignment(void*, int32, int16, CtrlNumber, ParamID*) { return kInvalidArgument; }
