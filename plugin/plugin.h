// The processor object: three faces (IComponent, IAudioProcessor,
// IProcessContextRequirements) over one block, the flanger engine, the two
// arrays of parameter values, the lock shared with the state calls and the
// word getTailSamples reads.
//
// Prefix plugin: the processor object and its operations (pluginProcess,
// pluginVtblIComponent, the face steps pluginOf*).
#pragma once

#include <cstdint>

#include "dsp/engine.h"
#include "vst3/processor.h"

struct plugin {
    const vst3::IComponentVtbl* vtblIComponent;
    const vst3::IAudioProcessorVtbl* vtblIAudioProcessor;
    const vst3::IProcessContextRequirementsVtbl* vtblIProcessContextRequirements;
    std::uint32_t refCount;
    vst3::FUnknown* context;  // borrowed; non-null marks the object initialized
    ::engine engine;
    float sampleRate;             // of the last setupProcessing
    float parameters[3];          // the audio thread's view
    float parametersSync[3];      // shared with the state calls, only under syncLock
    std::uint8_t syncLock;        // 0 free, 1 held; taken by atomic exchange
    std::uint8_t synced;          // 1: parameters and parametersSync reconciled since the last state call
    std::uint8_t stateLoaded;     // 1: setState put values into parametersSync not yet applied
    std::uint32_t feedbackBound;  // the feedback gain bound for getTailSamples (feedback_bound.h)
    float* inputChannels[1];      // borrowed for one process call
    float* outputChannels[1];
    std::uint8_t busesActive;  // both buses were active at the last setActive(true)
    std::uint8_t inputActive;
    std::uint8_t outputActive;
    void* mem;  // delay memory, owned; null when none
};
static_assert(offsetof(plugin, vtblIAudioProcessor) == sizeof(void*));
static_assert(offsetof(plugin, vtblIProcessContextRequirements) == 2 * sizeof(void*));
static_assert(offsetof(plugin, refCount) == 3 * sizeof(void*));

extern const vst3::IComponentVtbl pluginVtblIComponent;
extern const vst3::IAudioProcessorVtbl pluginVtblIAudioProcessor;
extern const vst3::IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements;

// The query shared by the three faces; takes the block start.
vst3::tresult pluginQueryInterface(plugin* p, const char* iid, void** obj);

// IComponent (the block start is the face).
vst3::tresult pluginInitialize(void* self, vst3::FUnknown* context);
vst3::tresult pluginTerminate(void* self);
vst3::tresult pluginGetControllerClassId(void* self, char* classId);
vst3::tresult pluginSetIoMode(void* self, vst3::IoMode mode);
vst3::int32 pluginGetBusCount(void* self, vst3::MediaType type, vst3::BusDirection dir);
vst3::tresult pluginGetBusInfo(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                               vst3::BusInfo* bus);
vst3::tresult pluginGetRoutingInfo(void* self, vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo);
vst3::tresult pluginActivateBus(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                vst3::TBool state);
vst3::tresult pluginSetActive(void* self, vst3::TBool state);
vst3::tresult pluginSetState(void* self, vst3::IBStream* state);
vst3::tresult pluginGetState(void* self, vst3::IBStream* state);

// IAudioProcessor (self is the second face).
vst3::tresult pluginSetBusArrangements(void* self, vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                       vst3::SpeakerArrangement* outputs, vst3::int32 numOuts);
vst3::tresult pluginGetBusArrangement(void* self, vst3::BusDirection dir, vst3::int32 index,
                                      vst3::SpeakerArrangement* arr);
vst3::tresult pluginCanProcessSampleSize(void* self, vst3::int32 symbolicSampleSize);
vst3::uint32 pluginGetLatencySamples(void* self);
vst3::tresult pluginSetupProcessing(void* self, vst3::ProcessSetup* setup);
vst3::tresult pluginSetProcessing(void* self, vst3::TBool state);
vst3::tresult pluginProcess(void* self, vst3::ProcessData* data);
vst3::uint32 pluginGetTailSamples(void* self);

// IProcessContextRequirements (self is the third face).
vst3::uint32 pluginGetProcessContextRequirements(void* self);

// The faces as the object convention counts them.
inline plugin* pluginOfComponent(void* face) { return static_cast<plugin*>(face); }
inline plugin* pluginOfProcessor(void* face) {
    return reinterpret_cast<plugin*>(static_cast<char*>(face) - sizeof(void*));
}
inline plugin* pluginOfRequirements(void* face) {
    return reinterpret_cast<plugin*>(static_cast<char*>(face) - 2 * sizeof(void*));
}
