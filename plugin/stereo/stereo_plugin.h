// The stereo processor object: the mono processor's faces and fields over
// the stereo engine, with seven parameter values, two channels each way and
// the input arrangement the host chose (plugin/processor.h).
//
// Names: stereoPlugin is the stereo processor object.
#pragma once

#include <cstdint>

#include "data/products.h"
#include "data/stereo_descriptions.h"
#include "plugin/bus_channels.h"
#include "plugin/processor.h"
#include "vst3/processor.h"

struct stereoPlugin {
    const vst3::IComponentVtbl* vtblIComponent;
    const vst3::IAudioProcessorVtbl* vtblIAudioProcessor;
    const vst3::IProcessContextRequirementsVtbl* vtblIProcessContextRequirements;
    std::uint32_t refCount;
    vst3::FUnknown* context;  // borrowed; non-null marks the object initialized
    ::stereo_engine engine;
    float sampleRate;                            // of the last setupProcessing
    float parameters[stereoParameterCount];      // the audio thread's view
    float parametersSync[stereoParameterCount];  // shared with the state calls, only under syncLock
    std::uint8_t syncLock;                       // 0 free, 1 held; taken by atomic exchange
    std::uint8_t synced;                         // 1: parameters and parametersSync reconciled
    std::uint8_t stateLoaded;                    // 1: setState put values into parametersSync not yet applied
    std::uint32_t feedbackBound;                 // the feedback gain bound for getTailSamples (feedback_bound.h)
    float* inputChannels[2];                     // borrowed for one process call; both the one when mono
    float* outputChannels[2];
    std::uint8_t busesActive;  // both buses were active at the last setActive(true)
    std::uint8_t inputActive;
    std::uint8_t outputActive;
    std::uint8_t monoInputArranged;  // 1: the host arranged a mono input (0, stereo, at creation)
    std::uint8_t monoInput;          // monoInputArranged as it was at the last setActive(true)
    void* mem;                       // both channels' delay memory, owned; null when none
};
static_assert(offsetof(stereoPlugin, vtblIAudioProcessor) == sizeof(void*));
static_assert(offsetof(stereoPlugin, vtblIProcessContextRequirements) == 2 * sizeof(void*));
static_assert(offsetof(stereoPlugin, refCount) == 3 * sizeof(void*));

// What makes the processor the stereo flanger: the stereo engine, seven
// parameters, the versioned state, a stereo output with a stereo input or a
// mono one that feeds both channels.
template <>
struct ProcessorKind<stereoPlugin> : StereoFlanger {
    static const vst3::Uid& controllerCid() { return dataStereoControllerCID; }

    static const vst3::BusInfo* busInfo(const stereoPlugin* p, vst3::BusDirection dir) {
        if (dir == vst3::kOutput) return &busInfoStereoOutput;
        return p->monoInputArranged != 0 ? &busInfoStereoMonoInput : &busInfoStereoInput;
    }
    // A stereo output over a stereo or a mono input; the choice takes effect
    // at the next setActive(true), like a bus switched on or off.
    static bool setBusArrangements(stereoPlugin* p, vst3::SpeakerArrangement in, vst3::SpeakerArrangement out) {
        if (out != vst3::kStereo || (in != vst3::kStereo && in != vst3::kMono)) return false;
        p->monoInputArranged = in == vst3::kMono ? 1 : 0;
        return true;
    }
    static vst3::SpeakerArrangement busArrangement(const stereoPlugin* p, vst3::BusDirection dir) {
        return dir == vst3::kInput && p->monoInputArranged != 0 ? vst3::kMono : vst3::kStereo;
    }
    static void activate(stereoPlugin* p) { p->monoInput = p->monoInputArranged; }

    // Two output channels, and two input channels or the one mono input
    // twice, from the first bus with channels in each direction.
    static bool gatherChannels(stereoPlugin* p, const vst3::ProcessData* data) {
        float* left = busChannel(data->inputs, data->numInputs, 0);
        p->inputChannels[0] = left;
        p->inputChannels[1] = p->monoInput != 0 ? left : busChannel(data->inputs, data->numInputs, 1);
        p->outputChannels[0] = busChannel(data->outputs, data->numOutputs, 0);
        p->outputChannels[1] = busChannel(data->outputs, data->numOutputs, 1);
        return p->inputChannels[0] != nullptr && p->inputChannels[1] != nullptr && p->outputChannels[0] != nullptr &&
               p->outputChannels[1] != nullptr;
    }
};

// Compiled once, in plugin/stereo/stereo_objects.cpp; other files use that
// copy.
extern template struct ProcessorOf<stereoPlugin>;
