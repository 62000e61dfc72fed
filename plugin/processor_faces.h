// The processor's faces: creation, query, references and the three
// function tables (definitions of ProcessorOf<P>, plugin/processor.h).
#pragma once

#include <cstdlib>
#include <cstring>

#include "plugin/object.h"
#include "plugin/processor.h"

namespace processor_detail {

using namespace vst3;

// The last release frees the delay memory too: a host that releases an
// active processor without terminate must not leave it behind.
template <class P>
uint32 release(P* p) {
    return objectRelease(p, [](P* last) { std::free(last->mem); });
}

// The three slots every face starts with, for face number `face`.
template <class P, int face>
tresult faceQueryInterface(void* self, const char* iid, void** obj) {
    return ProcessorOf<P>::queryInterface(objectOfFace<P, face>(self), iid, obj);
}
template <class P, int face>
uint32 faceAddRef(void* self) {
    return objectAddRef(objectOfFace<P, face>(self));
}
template <class P, int face>
uint32 faceRelease(void* self) {
    return release(objectOfFace<P, face>(self));
}

// The face an interface ID names, counted from the block start; -1 for none.
inline int faceOf(const char* iid) {
    if (sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_IPluginBase_iid) ||
        sameUid(iid, Steinberg_Vst_IComponent_iid)) {
        return 0;
    }
    if (sameUid(iid, Steinberg_Vst_IAudioProcessor_iid)) return 1;
    if (sameUid(iid, Steinberg_Vst_IProcessContextRequirements_iid)) return 2;
    return -1;
}

}  // namespace processor_detail

template <class P>
vst3::tresult ProcessorOf<P>::create(const char* iid, void** obj) {
    const int face = processor_detail::faceOf(iid);
    if (face < 0) return vst3::kNoInterface;
    auto* p = static_cast<P*>(std::malloc(sizeof(P)));
    if (p == nullptr) return vst3::kOutOfMemory;
    // Zero-filled, so that a host that breaks the call order reads
    // defined values rather than whatever the heap held.
    std::memset(static_cast<void*>(p), 0, sizeof(P));
    p->vtblIComponent = &vtblIComponent;
    p->vtblIAudioProcessor = &vtblIAudioProcessor;
    p->vtblIProcessContextRequirements = &vtblIProcessContextRequirements;
    p->refCount = 1;
    p->context = nullptr;
    const void* faces[3] = {&p->vtblIComponent, &p->vtblIAudioProcessor, &p->vtblIProcessContextRequirements};
    *obj = const_cast<void*>(faces[face]);
    return vst3::kResultOk;
}

template <class P>
vst3::tresult ProcessorOf<P>::queryInterface(P* p, const char* iid, void** obj) {
    void* faces[3] = {&p->vtblIComponent, &p->vtblIAudioProcessor, &p->vtblIProcessContextRequirements};
    const int face = processor_detail::faceOf(iid);
    *obj = face < 0 ? nullptr : faces[face];
    if (face < 0) return vst3::kNoInterface;
    objectAddRef(p);
    return vst3::kResultOk;
}

// ------------------------------------------------------------ IComponent

template <class P>
const vst3::IComponentVtbl ProcessorOf<P>::vtblIComponent = {
    .queryInterface = processor_detail::faceQueryInterface<P, 0>,
    .addRef = processor_detail::faceAddRef<P, 0>,
    .release = processor_detail::faceRelease<P, 0>,
    .initialize = initialize,
    .terminate = terminate,
    .getControllerClassId = getControllerClassId,
    .setIoMode = setIoMode,
    .getBusCount = getBusCount,
    .getBusInfo = getBusInfo,
    .getRoutingInfo = getRoutingInfo,
    .activateBus = activateBus,
    .setActive = setActive,
    .setState = setState,
    .getState = getState,
};

// ------------------------------------------------------- IAudioProcessor

template <class P>
const vst3::IAudioProcessorVtbl ProcessorOf<P>::vtblIAudioProcessor = {
    .queryInterface = processor_detail::faceQueryInterface<P, 1>,
    .addRef = processor_detail::faceAddRef<P, 1>,
    .release = processor_detail::faceRelease<P, 1>,
    .setBusArrangements = setBusArrangements,
    .getBusArrangement = getBusArrangement,
    .canProcessSampleSize = canProcessSampleSize,
    .getLatencySamples = getLatencySamples,
    .setupProcessing = setupProcessing,
    .setProcessing = setProcessing,
    .process = process,
    .getTailSamples = getTailSamples,
};

// ------------------------------------------- IProcessContextRequirements

template <class P>
const vst3::IProcessContextRequirementsVtbl ProcessorOf<P>::vtblIProcessContextRequirements = {
    .queryInterface = processor_detail::faceQueryInterface<P, 2>,
    .addRef = processor_detail::faceAddRef<P, 2>,
    .release = processor_detail::faceRelease<P, 2>,
    .getProcessContextRequirements = getProcessContextRequirements,
};
