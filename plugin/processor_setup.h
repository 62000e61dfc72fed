// The processor's set-up: initialization, buses, arrangements, sample size
// and the recorded sample rate (definitions of ProcessorOf<P>,
// plugin/processor.h). Activation and processing are in processor_block.h,
// the state calls in processor_state.h.
#pragma once

#include <cstdlib>
#include <cstring>

#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/engine_block.h"
#include "plugin/feedback_bound.h"
#include "plugin/processor.h"
#include "plugin/sync_lock.h"

namespace processor_detail {

// Stands in until the host's setupProcessing; hosts always send one before
// activating, but a missing one must not prepare the engine for garbage.
inline constexpr float fallbackSampleRate = 44100.0f;

// The one audio bus in each direction, or null for anything else.
template <class P>
const vst3::BusInfo* busOf(const P* p, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index) {
    if (type != vst3::kAudio || index != 0) return nullptr;
    if (dir != vst3::kInput && dir != vst3::kOutput) return nullptr;
    return ProcessorKind<P>::busInfo(p, dir);
}

}  // namespace processor_detail

// ------------------------------------------------------------ IComponent

template <class P>
vst3::tresult ProcessorOf<P>::initialize(void* self, vst3::FUnknown* context) {
    using Kind = ProcessorKind<P>;
    P* p = ofComponent(self);
    if (p->context != nullptr) return vst3::kResultFalse;
    p->context = context;
    Kind::engineInit(&p->engine);
    for (std::size_t k = 0; k < Kind::parameterCount; ++k) {
        const ParameterInData& r = Kind::table().data[k];
        float v = static_cast<float>(r.defaultValue);
        p->parameters[k] = v;
        Kind::engineSetParameter(&p->engine, r.index, v);
    }
    std::memcpy(p->parametersSync, p->parameters, sizeof p->parameters);
    syncLockRelease(&p->syncLock);
    syncFlagWrite(&p->synced, 1);
    p->stateLoaded = 0;
    feedbackBoundStore(&p->feedbackBound, Kind::engineFeedbackReach(&p->engine));
    p->busesActive = 0;
    p->inputActive = 0;
    p->outputActive = 0;
    // A processor initialized with a null context can be initialized again
    // while it holds memory; the block starts zero-filled, so mem is either
    // null or ours.
    std::free(p->mem);
    p->mem = nullptr;
    p->sampleRate = processor_detail::fallbackSampleRate;
    for (float*& c : p->inputChannels) c = nullptr;
    for (float*& c : p->outputChannels) c = nullptr;
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::terminate(void* self) {
    P* p = ofComponent(self);
    p->context = nullptr;
    if (p->mem != nullptr) {
        std::free(p->mem);
        p->mem = nullptr;
    }
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::getControllerClassId(void*, char* classId) {
    if (classId == nullptr) return vst3::kResultFalse;
    const vst3::Uid& cid = ProcessorKind<P>::controllerCid();
    std::memcpy(classId, cid.bytes, sizeof cid.bytes);
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::setIoMode(void*, vst3::IoMode) {
    return vst3::kNotImplemented;
}

template <class P>
vst3::int32 ProcessorOf<P>::getBusCount(void*, vst3::MediaType type, vst3::BusDirection dir) {
    return type == vst3::kAudio && (dir == vst3::kInput || dir == vst3::kOutput) ? 1 : 0;
}

template <class P>
vst3::tresult ProcessorOf<P>::getBusInfo(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                         vst3::BusInfo* bus) {
    const vst3::BusInfo* info = processor_detail::busOf(ofComponent(self), type, dir, index);
    if (info == nullptr || bus == nullptr) return vst3::kInvalidArgument;
    std::memcpy(bus, info, sizeof *bus);
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::getRoutingInfo(void*, vst3::RoutingInfo*, vst3::RoutingInfo*) {
    return vst3::kNotImplemented;
}

template <class P>
vst3::tresult ProcessorOf<P>::activateBus(void* self, vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                          vst3::TBool state) {
    P* p = ofComponent(self);
    if (processor_detail::busOf(p, type, dir, index) == nullptr) return vst3::kInvalidArgument;
    // Takes effect at the next setActive(true), never in the running block.
    (dir == vst3::kInput ? p->inputActive : p->outputActive) = state;
    return vst3::kResultOk;
}

// ------------------------------------------------------- IAudioProcessor

template <class P>
vst3::tresult ProcessorOf<P>::setBusArrangements(void* self, vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                                 vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) {
    if (numIns < 0 || numOuts < 0) return vst3::kInvalidArgument;
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr) return vst3::kResultFalse;
    return ProcessorKind<P>::setBusArrangements(ofProcessor(self), inputs[0], outputs[0]) ? vst3::kResultTrue
                                                                                          : vst3::kResultFalse;
}

template <class P>
vst3::tresult ProcessorOf<P>::getBusArrangement(void* self, vst3::BusDirection dir, vst3::int32 index,
                                                vst3::SpeakerArrangement* arr) {
    if ((dir != vst3::kInput && dir != vst3::kOutput) || index != 0 || arr == nullptr) return vst3::kInvalidArgument;
    *arr = ProcessorKind<P>::busArrangement(ofProcessor(self), dir);
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::canProcessSampleSize(void*, vst3::int32 symbolicSampleSize) {
    return symbolicSampleSize == vst3::kSample32 ? vst3::kResultTrue : vst3::kNotImplemented;
}

template <class P>
vst3::uint32 ProcessorOf<P>::getLatencySamples(void*) {
    return 0;
}

template <class P>
vst3::tresult ProcessorOf<P>::setupProcessing(void* self, vst3::ProcessSetup* setup) {
    P* p = ofProcessor(self);
    if (setup == nullptr) return vst3::kInvalidArgument;
    // A refused rate keeps the last one.
    return engine_accept_sample_rate(setup->sampleRate, &p->sampleRate) ? vst3::kResultOk : vst3::kInvalidArgument;
}

template <class P>
vst3::tresult ProcessorOf<P>::setProcessing(void*, vst3::TBool) {
    return vst3::kNotImplemented;
}

// At the rate of the last setupProcessing, which the next activation uses.
// Asked for again by hosts when they need it, so a change of Feedback is not
// announced (restartComponent would have the host re-activate: a glitch).
template <class P>
vst3::uint32 ProcessorOf<P>::getTailSamples(void* self) {
    P* p = ofProcessor(self);
    static_assert(vst3::kInfiniteTail == UINT32_MAX);  // never claimed: engine_tail_count stops below it
    return engine_tail_count(feedbackBoundLoad(&p->feedbackBound), p->sampleRate);
}

// ------------------------------------------- IProcessContextRequirements

template <class P>
vst3::uint32 ProcessorOf<P>::getProcessContextRequirements(void*) {
    return 0;
}
