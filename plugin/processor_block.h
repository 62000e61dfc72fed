// Activation and the audio thread's block: parameter changes at block start
// and end, one engine run per block with denormals flushed, and the audio
// side of syncLock, which is tried at most once per end and never waited for
// (definitions of ProcessorOf<P>, plugin/processor.h).
#pragma once

#include <bit>
#include <cmath>
#include <cstdlib>

#include "data/parameters.h"
#include "dsp/fp_env.h"
#include "plugin/feedback_bound.h"
#include "plugin/processor.h"
#include "plugin/sync_lock.h"

namespace processor_detail {

using namespace vst3;

// ---------------------------------------------------------- buses

// Zeros every output channel the host gave a buffer for.
inline void writeSilence(const ProcessData* data, int32 n) {
    if (data->outputs == nullptr || n < 1) return;
    for (int32 b = 0; b < data->numOutputs; ++b) {
        const AudioBusBuffers& bus = data->outputs[b];
        if (bus.channelBuffers32 == nullptr) continue;
        for (int32 c = 0; c < bus.numChannels; ++c) {
            float* out = bus.channelBuffers32[c];
            if (out == nullptr) continue;
            for (int32 i = 0; i < n; ++i) out[i] = 0.0f;
        }
    }
}

// ------------------------------------------------- parameter changes

template <class P>
void applyToEngine(P* p, std::size_t k, float v) {
    ProcessorKind<P>::engineSetParameter(&p->engine, ProcessorKind<P>::table().data[k].index, v);
}

// Brings parameters, parametersSync and the engine together after a state
// call; the caller holds syncLock.
template <class P>
void reconcile(P* p) {
    if (syncFlagRead(&p->synced) == 0) {
        for (std::size_t k = 0; k < ProcessorKind<P>::parameterCount; ++k) {
            if (p->stateLoaded != 0) {
                p->parameters[k] = p->parametersSync[k];
                applyToEngine(p, k, p->parameters[k]);
            } else if (p->parameters[k] != p->parametersSync[k]) {
                p->parametersSync[k] = p->parameters[k];
                applyToEngine(p, k, p->parameters[k]);
            }
        }
    }
    syncFlagWrite(&p->synced, 1);
    p->stateLoaded = 0;
}

// The block's changes, read from the host's queues in one pass at block
// start: the first point of each queue when it sits at offset 0 takes
// effect at the start, the last point at offset 1 or more at the end. The
// queues are the call's input and cannot change during it, so reading the
// end's points early is the same as reading them at the end. The end keeps
// one value per parameter, the last of its queues in order: the engine's
// setters only store, so the last write is all that shows.
template <class P>
struct BlockChanges {
    float endValue[ProcessorKind<P>::parameterCount];
    bool endPending[ProcessorKind<P>::parameterCount];
};

// Applies one change; held: the audio thread holds syncLock.
template <class P>
void applyChange(P* p, int k, float f, bool held) {
    // Compared as stored: a double that narrows to the stored value would
    // only write the same float again.
    if (p->parameters[k] == f) return;
    p->parameters[k] = f;
    // Without the lock the change waits in parameters; the next call that
    // gets the lock pushes it through (reconcile).
    if (held) {
        p->parametersSync[k] = f;
        applyToEngine(p, static_cast<std::size_t>(k), f);
    }
}

// The number of queues in the block's change list (0 without one).
inline int32 queueCount(const ProcessData* data) {
    IParameterChanges* changes = data->inputParameterChanges;
    return changes == nullptr ? 0 : changes->vtbl->getParameterCount(changes);
}

// Applies the start's changes of the n queues and keeps the end's in `end`
// (given empty).
template <class P>
void processStartParams(P* p, const ProcessData* data, int32 n, bool held, BlockChanges<P>* end) {
    const ParameterTable& table = ProcessorKind<P>::table();
    IParameterChanges* changes = data->inputParameterChanges;
    for (int32 i = 0; i < n; ++i) {
        IParamValueQueue* q = changes->vtbl->getParameterData(changes, i);
        if (q == nullptr) continue;
        const int32 m = q->vtbl->getPointCount(q);
        if (m < 1) continue;
        int32 offset = -1;
        ParamValue first = 0.0;
        const bool firstOk = q->vtbl->getPoint(q, 0, &offset, &first) == kResultOk;
        const bool atStart = firstOk && offset == 0;
        ParamValue last = first;
        bool atEnd = firstOk && offset >= 1;
        if (m > 1) {
            offset = -1;
            atEnd = q->vtbl->getPoint(q, m - 1, &offset, &last) == kResultOk && offset >= 1;
        }
        if (!atStart && !atEnd) continue;
        // An ID the table does not list acts on Rate (every product's
        // first record), on purpose: the module has always done so (its
        // lookup falls back to the first record, as the controller's
        // conversions do), process() cannot refuse one queue, and skipping
        // it now would change how projects that send such an ID have always
        // sounded.
        int k = parameterTableRecordOfId(table, q->vtbl->getParameterId(q));
        if (k < 0) k = 0;
        // A NaN would poison the delay memory and every later saved state.
        // It is looked for before the mapping too: a two-state parameter
        // would map it to 0.
        if (atStart && !std::isnan(first)) {
            const float f = parameterStoredOfNormalized(table.data[k], first);
            if (!std::isnan(f)) applyChange(p, k, f, held);
        }
        if (atEnd && !std::isnan(last)) {
            const float f = parameterStoredOfNormalized(table.data[k], last);
            if (!std::isnan(f)) {
                end->endValue[k] = f;
                end->endPending[k] = true;
            }
        }
    }
}

template <class P>
void processEndParams(P* p, const BlockChanges<P>& end, bool held) {
    for (std::size_t k = 0; k < ProcessorKind<P>::parameterCount; ++k) {
        if (end.endPending[k]) applyChange(p, static_cast<int>(k), end.endValue[k], held);
    }
}

// Tries syncLock once and reconciles when it got it.
template <class P>
bool tryLock(P* p) {
    const bool held = syncLockExchange(&p->syncLock, 1) == 0;
    if (held) reconcile(p);
    return held;
}

}  // namespace processor_detail

// ------------------------------------------------------------ activation

template <class P>
vst3::tresult ProcessorOf<P>::setActive(void* self, vst3::TBool state) {
    using Kind = ProcessorKind<P>;
    P* p = ofComponent(self);
    if (p->mem != nullptr) {
        std::free(p->mem);
        p->mem = nullptr;
    }
    if (state == 0) return vst3::kResultOk;
    p->busesActive = p->inputActive != 0 && p->outputActive != 0 ? 1 : 0;
    Kind::activate(p);
    Kind::engineSetSampleRate(&p->engine, p->sampleRate);
    std::uint64_t n = Kind::engineMemReq(&p->engine);
    if (n != 0) {
        void* block = std::malloc(n);
        if (block == nullptr) return vst3::kOutOfMemory;
        p->mem = block;
        Kind::engineMemSet(&p->engine, block);
    }
    Kind::engineReset(&p->engine);
    feedbackBoundStore(&p->feedbackBound, Kind::engineFeedbackReach(&p->engine));
    return vst3::kResultOk;
}

// ---------------------------------------------------------------- block

template <class P>
vst3::tresult ProcessorOf<P>::process(void* self, vst3::ProcessData* data) {
    using namespace processor_detail;
    using Kind = ProcessorKind<P>;
    P* p = ofProcessor(self);
    if (data == nullptr) return vst3::kInvalidArgument;
    const fp_env_state fp = fp_env_flush_denormals();
    // A lock taken at block start is kept through the block and given back
    // at its end: one lock operation less at each end than a take and a
    // release per end. A state call that arrives meanwhile waits for the block's
    // end, as it would if it had come a block's time later, and every
    // outcome it can see (values saved, values loaded and when they reach
    // the engine) is one that a take and release per end allows too: with
    // the lock kept, nothing runs between the two ends but the block's
    // audio, which reads no shared value. A start that finds the lock busy
    // tries again at the end.
    // A block with no queue, nothing left by a state call and no new tail
    // bound to publish has nothing to do under the lock: it takes none. The
    // exchange waits for the previous block's stores to drain, about as long
    // as a short block's audio.
    const int32 queues = queueCount(data);
    const bool wanted = queues > 0 || syncFlagRead(&p->synced) == 0;
    const bool heldAtStart = wanted && tryLock(p);
    BlockChanges<P> end{};
    processStartParams(p, data, queues, heldAtStart, &end);

    const vst3::int32 n = data->numSamples < 0 ? 0 : data->numSamples;
    // The engine runs only with its delay memory (never while inactive or
    // after a failed activation) and on buffers that exist; a flush of zero
    // samples touches no buffer and still lets pending Rate changes land.
    const bool buffers = Kind::gatherChannels(p, data) || n == 0;
    if (p->busesActive == 1 && p->mem != nullptr && buffers) {
        Kind::engineProcess(&p->engine, p->inputChannels, p->outputChannels, static_cast<std::uint64_t>(n));
    } else {
        writeSilence(data, n);
    }

    // The end wants the lock for the same reasons, or to publish a tail
    // bound that the gliding gain has moved.
    const bool moved = std::bit_cast<std::uint32_t>(Kind::engineFeedbackReach(&p->engine)) !=
                       std::bit_cast<std::uint32_t>(feedbackBoundLoad(&p->feedbackBound));
    const bool held = heldAtStart || ((queues > 0 || syncFlagRead(&p->synced) == 0 || moved) && tryLock(p));
    processEndParams(p, end, held);
    if (held) {
        // Only a block that holds the lock changes the engine's gains. The
        // bound is read again here, after the end's changes and whatever
        // state the lock taken at the end brought in (tryLock reconciles):
        // one read before them would publish a bound below a loaded
        // Feedback that a state call had just raised it to.
        feedbackBoundStore(&p->feedbackBound, Kind::engineFeedbackReach(&p->engine));
        syncLockRelease(&p->syncLock);
    }
    fp_env_restore(fp);
    return vst3::kResultOk;
}
