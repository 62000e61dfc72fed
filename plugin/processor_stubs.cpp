// Processor operations not built yet: they answer kNotImplemented.
#include "plugin/plugin.h"

using namespace vst3;

// Gives each processor entry point a fixed answer without reading its arguments or touching any
// object, so the calls have no required order; a signature also defined in processor_setup.cpp can
// be linked from only one of the two.
tresult pluginInitialize(void*, FUnknown*) { return kNotImplemented; }
tresult pluginTerminate(void*) { return kNotImplemented; }
tresult pluginGetControllerClassId(void*, char*) { return kNotImplemented; }
tresult pluginSetIoMode(void*, IoMode) { return kNotImplemented; }
// The return type is a count with no room for an error code, so 0 says "no buses", which agrees
// with pluginGetBusInfo refusing every index.
int32 pluginGetBusCount(void*, MediaType, BusDirection) { return 0; }
tresult pluginGetBusInfo(void*, MediaType, BusDirection, int32, BusInfo*) { return kNotImplemented; }
tresult pluginGetRoutingInfo(void*, RoutingInfo*, RoutingInfo*) { return kNotImplemented; }
tresult pluginActivateBus(void*, MediaType, BusDirection, int32, TBool) { return kNotImplemented; }
tresult pluginSetActive(void*, TBool) { return kNotImplemented; }
tresult pluginSetState(void*, IBStream*) { return kNotImplemented; }
// Nothing is written to the stream, so the result code is the caller's only sign that no state was
// saved.
tresult pluginGetState(void*, IBStream*) { return kNotImplemented; }
tresult pluginSetBusArrangements(void*, SpeakerArrangement*, int32, SpeakerArrangement*, int32) {
    return kNotImplemented;
}
tresult pluginGetBusArrangement(void*, BusDirection, int32, SpeakerArrangement*) { return kNotImplemented; }
tresult pluginCanProcessSampleSize(void*, int32) { return kNotImplemented; }
uint32 pluginGetLatencySamples(void*) { return 0; }
tresult pluginSetupProcessing(void*, ProcessSetup*) { return kNotImplemented; }
tresult pluginSetProcessing(void*, TBool) { return kNotImplemented; }
// Output buffers stay as the caller left them, not cleared to silence.
tresult pluginProcess(void*, ProcessData*) { return kNotImplemented; }
uint32 pluginGetTailSamples(void*) { return 0; }
uint32 pluginGetProcessContextRequirements(void*) { return 0; }
