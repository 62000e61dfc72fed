// The processor object: three faces (IComponent, IAudioProcessor,
// IProcessContextRequirements) over one block, the flanger engine, the two
// arrays of parameter values, the lock shared with the state calls and the
// word getTailSamples reads.
//
// Names: plugin is the mono processor object and its operations (pluginProcess,
// pluginVtblIComponent, the face steps pluginOf*).
#pragma once

#include <cstdint>

#include "data/descriptions.h"
#include "data/products.h"
#include "plugin/bus_channels.h"
#include "plugin/processor.h"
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

// What makes the processor the mono flanger (plugin/processor.h): the
// engine, the three parameters, the 12-byte state, one mono bus each way.
template <>
struct ProcessorKind<plugin> : MonoFlanger {
    static const vst3::Uid& controllerCid() { return dataControllerCID; }

    static const vst3::BusInfo* busInfo(const plugin*, vst3::BusDirection dir) {
        return dir == vst3::kInput ? &busInfoAudioInput : &busInfoAudioOutput;
    }
    // Nothing is stored: the layout is fixed.
    static bool setBusArrangements(plugin*, vst3::SpeakerArrangement in, vst3::SpeakerArrangement out) {
        return in == vst3::kMono && out == vst3::kMono;
    }
    static vst3::SpeakerArrangement busArrangement(const plugin*, vst3::BusDirection) { return vst3::kMono; }
    static void activate(plugin*) {}

    // The first channel of the first input and output buses that have one.
    static bool gatherChannels(plugin* p, const vst3::ProcessData* data) {
        p->inputChannels[0] = firstChannel(data->inputs, data->numInputs);
        p->outputChannels[0] = firstChannel(data->outputs, data->numOutputs);
        return p->inputChannels[0] != nullptr && p->outputChannels[0] != nullptr;
    }
};

// Compiled once, in plugin/plugin_object.cpp; other files use that copy.
extern template struct ProcessorOf<plugin>;

// The operations by the names of the slots hosts call, and the tables.
inline constexpr auto pluginQueryInterface = ProcessorOf<plugin>::queryInterface;
inline constexpr auto pluginInitialize = ProcessorOf<plugin>::initialize;
inline constexpr auto pluginTerminate = ProcessorOf<plugin>::terminate;
inline constexpr auto pluginActivateBus = ProcessorOf<plugin>::activateBus;
inline constexpr auto pluginSetActive = ProcessorOf<plugin>::setActive;
inline constexpr auto pluginSetState = ProcessorOf<plugin>::setState;
inline constexpr auto pluginGetState = ProcessorOf<plugin>::getState;
inline constexpr auto pluginSetupProcessing = ProcessorOf<plugin>::setupProcessing;
inline constexpr auto pluginProcess = ProcessorOf<plugin>::process;
inline constexpr auto pluginGetTailSamples = ProcessorOf<plugin>::getTailSamples;
inline constexpr const vst3::IComponentVtbl& pluginVtblIComponent = ProcessorOf<plugin>::vtblIComponent;
inline constexpr const vst3::IAudioProcessorVtbl& pluginVtblIAudioProcessor = ProcessorOf<plugin>::vtblIAudioProcessor;
inline constexpr const vst3::IProcessContextRequirementsVtbl& pluginVtblIProcessContextRequirements =
    ProcessorOf<plugin>::vtblIProcessContextRequirements;

// The faces as the object convention counts them.
inline plugin* pluginOfComponent(void* face) { return ProcessorOf<plugin>::ofComponent(face); }
inline plugin* pluginOfProcessor(void* face) { return ProcessorOf<plugin>::ofProcessor(face); }
inline plugin* pluginOfRequirements(void* face) { return ProcessorOf<plugin>::ofRequirements(face); }
