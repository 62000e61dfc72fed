// The processor component, once for every product: the mono flanger
// (`plugin`, plugin/plugin.h) and the stereo one (`stereoPlugin`,
// plugin/stereo/stereo_plugin.h) are the same object over another engine,
// parameter table, state format and bus layout.
//
// ProcessorOf<P> holds the operations of the three faces for the object P
// and its function tables. Each object has these fields, named and laid out
// alike: vtblIComponent, vtblIAudioProcessor, vtblIProcessContextRequirements
// and refCount first (the object convention, plugin/object.h), then context,
// engine, sampleRate, parameters, parametersSync, syncLock, synced,
// stateLoaded, feedbackBound, inputChannels, outputChannels, busesActive,
// inputActive, outputActive and mem.
//
// What differs is the product's ProcessorKind<P>, a specialisation that
// gives, as static members:
//   from the flanger it is (MonoFlanger or StereoFlanger, data/products.h):
//   Engine, parameterCount, table(), stateSize, stateEncode, stateDecode,
//   engineInit, engineSetSampleRate, engineMemReq, engineMemSet,
//   engineReset, engineSetParameter, engineFeedbackReach, engineProcess;
//   of its own: controllerCid(), busInfo(p, dir), setBusArrangements(p, ...),
//   busArrangement(p, dir), activate(p) (what a host's bus choice does at
//   setActive(true)) and gatherChannels(p, data) (the block's channels into
//   inputChannels and outputChannels, which engineProcess then reads).
//
// The operations are defined in processor_faces.h, processor_setup.h,
// processor_block.h and processor_state.h; each product instantiates
// ProcessorOf<P> once, in the file that defines its object's tables.
//
// Names: ProcessorOf<P> is the processor's operations over the object P,
// ProcessorKind<P> what a product gives them, processor_detail their helpers.
#pragma once

#include "plugin/object.h"
#include "vst3/processor.h"

template <class P>
struct ProcessorKind;

template <class P>
struct ProcessorOf {
    // The faces as the object convention counts them.
    static P* ofComponent(void* face) { return objectOfFace<P, 0>(face); }
    static P* ofProcessor(void* face) { return objectOfFace<P, 1>(face); }
    static P* ofRequirements(void* face) { return objectOfFace<P, 2>(face); }

    // A new zero-filled object with a count of 1, handed out through the
    // face that iid asks for (the factory's createInstance).
    static vst3::tresult create(const char* iid, void** obj);
    // The query shared by the three faces; takes the block start.
    static vst3::tresult queryInterface(P* p, const char* iid, void** obj);

    // IComponent (the block start is the face).
    static vst3::tresult initialize(void* self, vst3::FUnknown* context);
    static vst3::tresult terminate(void* self);
    static vst3::tresult getControllerClassId(void* self, char* classId);
    static vst3::tresult setIoMode(void* self, vst3::IoMode mode);
    static vst3::int32 getBusCount(void* self, vst3::MediaType type, vst3::BusDirection dir);
    static vst3::tresult getBusInfo(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                    vst3::BusInfo* bus);
    static vst3::tresult getRoutingInfo(void* self, vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo);
    static vst3::tresult activateBus(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                     vst3::TBool state);
    static vst3::tresult setActive(void* self, vst3::TBool state);
    static vst3::tresult setState(void* self, vst3::IBStream* state);
    static vst3::tresult getState(void* self, vst3::IBStream* state);

    // IAudioProcessor (self is the second face).
    static vst3::tresult setBusArrangements(void* self, vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                            vst3::SpeakerArrangement* outputs, vst3::int32 numOuts);
    static vst3::tresult getBusArrangement(void* self, vst3::BusDirection dir, vst3::int32 index,
                                           vst3::SpeakerArrangement* arr);
    static vst3::tresult canProcessSampleSize(void* self, vst3::int32 symbolicSampleSize);
    static vst3::uint32 getLatencySamples(void* self);
    static vst3::tresult setupProcessing(void* self, vst3::ProcessSetup* setup);
    static vst3::tresult setProcessing(void* self, vst3::TBool state);
    static vst3::tresult process(void* self, vst3::ProcessData* data);
    static vst3::uint32 getTailSamples(void* self);

    // IProcessContextRequirements (self is the third face).
    static vst3::uint32 getProcessContextRequirements(void* self);

    static const vst3::IComponentVtbl vtblIComponent;
    static const vst3::IAudioProcessorVtbl vtblIAudioProcessor;
    static const vst3::IProcessContextRequirementsVtbl vtblIProcessContextRequirements;
};

// The yield of a state call that waits for syncLock (the platform's call).
void yieldProcessor();
