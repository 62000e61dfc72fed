// The processor's set-up: initialization, buses, arrangements, sample size
// and the recorded sample rate. Activation and processing are in
// processor_process.cpp, the state calls in processor_state.cpp.
#include <cstdlib>
#include <cstring>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "dsp/engine_block.h"
#include "plugin/feedback_bound.h"
#include "plugin/plugin.h"
#include "plugin/sync_lock.h"

using namespace vst3;

namespace {

// The one audio bus in each direction, or null for anything else.
const BusInfo* busOf(MediaType type, BusDirection dir, int32 index) {
    if (type != kAudio || index != 0) return nullptr;
    if (dir == kInput) return &busInfoAudioInput;
    if (dir == kOutput) return &busInfoAudioOutput;
    return nullptr;
}

// Stands in until the host's setupProcessing; hosts always send one before
// activating, but a missing one must not prepare the engine for garbage.
constexpr float fallbackSampleRate = 44100.0f;

}  // namespace

// ------------------------------------------------------------ IComponent

tresult pluginInitialize(void* self, FUnknown* context) {
    plugin* p = pluginOfComponent(self);
    if (p->context != nullptr) return kResultFalse;
    p->context = context;
    engine_init(&p->engine);
    for (std::size_t k = 0; k < parameterCount; ++k) {
        float v = static_cast<float>(parameterInData[k].defaultValue);
        p->parameters[k] = v;
        engine_set_parameter(&p->engine, parameterInData[k].index, v);
    }
    std::memcpy(p->parametersSync, p->parameters, sizeof p->parameters);
    syncLockRelease(&p->syncLock);
    p->synced = 1;
    p->stateLoaded = 0;
    feedbackBoundStore(&p->feedbackBound, engine_feedback_reach(&p->engine));
    p->busesActive = 0;
    p->inputActive = 0;
    p->outputActive = 0;
    // A processor initialized with a null context can be initialized again
    // while it holds memory; the block starts zero-filled, so mem is either
    // null or ours.
    std::free(p->mem);
    p->mem = nullptr;
    p->sampleRate = fallbackSampleRate;
    p->inputChannels[0] = nullptr;
    p->outputChannels[0] = nullptr;
    return kResultOk;
}

tresult pluginTerminate(void* self) {
    plugin* p = pluginOfComponent(self);
    p->context = nullptr;
    if (p->mem != nullptr) {
        std::free(p->mem);
        p->mem = nullptr;
    }
    return kResultOk;
}

tresult pluginGetControllerClassId(void*, char* classId) {
    if (classId == nullptr) return kResultFalse;
    std::memcpy(classId, dataControllerCID.bytes, sizeof dataControllerCID.bytes);
    return kResultOk;
}

tresult pluginSetIoMode(void*, IoMode) { return kNotImplemented; }

int32 pluginGetBusCount(void*, MediaType type, BusDirection dir) {
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult pluginGetBusInfo(void*, MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
    const BusInfo* info = busOf(type, dir, index);
    if (info == nullptr || bus == nullptr) return kInvalidArgument;
    std::memcpy(bus, info, sizeof *bus);
    return kResultOk;
}

tresult pluginGetRoutingInfo(void*, RoutingInfo*, RoutingInfo*) { return kNotImplemented; }

tresult pluginActivateBus(void* self, MediaType type, BusDirection dir, int32 index, TBool state) {
    plugin* p = pluginOfComponent(self);
    if (busOf(type, dir, index) == nullptr) return kInvalidArgument;
    // Takes effect at the next setActive(true), never in the running block.
    (dir == kInput ? p->inputActive : p->outputActive) = state;
    return kResultOk;
}

// ------------------------------------------------------- IAudioProcessor

tresult pluginSetBusArrangements(void*, SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                 int32 numOuts) {
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr) return kResultFalse;
    return inputs[0] == kMono && outputs[0] == kMono ? kResultTrue : kResultFalse;
}

tresult pluginGetBusArrangement(void*, BusDirection dir, int32 index, SpeakerArrangement* arr) {
    if ((dir != kInput && dir != kOutput) || index != 0 || arr == nullptr) return kInvalidArgument;
    *arr = kMono;
    return kResultOk;
}

tresult pluginCanProcessSampleSize(void*, int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kNotImplemented;
}

uint32 pluginGetLatencySamples(void*) { return 0; }

tresult pluginSetupProcessing(void* self, ProcessSetup* setup) {
    plugin* p = pluginOfProcessor(self);
    if (setup == nullptr) return kInvalidArgument;
    // A refused rate keeps the last one.
    return engine_accept_sample_rate(setup->sampleRate, &p->sampleRate) ? kResultOk : kInvalidArgument;
}

tresult pluginSetProcessing(void*, TBool) { return kNotImplemented; }

// At the rate of the last setupProcessing, which the next activation uses.
// Asked for again by hosts when they need it, so a change of Feedback is not
// announced (restartComponent would have the host re-activate: a glitch).
uint32 pluginGetTailSamples(void* self) {
    plugin* p = pluginOfProcessor(self);
    static_assert(kInfiniteTail == UINT32_MAX);  // never claimed: engine_tail_count stops below it
    return engine_tail_count(feedbackBoundLoad(&p->feedbackBound), p->sampleRate);
}

// ------------------------------------------- IProcessContextRequirements

uint32 pluginGetProcessContextRequirements(void*) { return 0; }
