// Controller operations not built yet: they answer kNotImplemented.
#include "plugin/controller.h"

using namespace vst3;

// Each function ignores its arguments, keeps no state and leaves output pointers unwritten, so
// calls may come in any order. Those returning a tresult can report failure; the others can only
// give a neutral value of their own type.
tresult controllerInitialize(void*, FUnknown*) { return kNotImplemented; }
tresult controllerTerminate(void*) { return kNotImplemented; }
tresult controllerSetComponentState(void*, IBStream*) { return kNotImplemented; }
tresult controllerSetState(void*, IBStream*) { return kNotImplemented; }
tresult controllerGetState(void*, IBStream*) { return kNotImplemented; }
// A count of 0 leaves a host no valid index to ask about.
int32 controllerGetParameterCount(void*) { return 0; }
tresult controllerGetParameterInfo(void*, int32, ParameterInfo*) { return kNotImplemented; }
tresult controllerGetParamStringByValue(void*, ParamID, ParamValue, TChar*) { return kNotImplemented; }
tresult controllerGetParamValueByString(void*, ParamID, TChar*, ParamValue*) { return kNotImplemented; }
// A ParamValue has no room for an error code, so an input of 0.5 gives 0 just as 1 does.
ParamValue controllerNormalizedParamToPlain(void*, ParamID, ParamValue) { return 0; }
ParamValue controllerPlainParamToNormalized(void*, ParamID, ParamValue) { return 0; }
ParamValue controllerGetParamNormalized(void*, ParamID) { return 0; }
tresult controllerSetParamNormalized(void*, ParamID, ParamValue) { return kNotImplemented; }
tresult controllerSetComponentHandler(void*, IComponentHandler*) { return kNotImplemented; }
IPlugView* controllerCreateView(void*, FIDString) { return nullptr; }
tresult controllerGetMidiControllerAssignment(void*, int32, int16, CtrlNumber, ParamID*) { return kNotImplemented; }
