// Activation and the audio thread's block: parameter changes at block start
// and end, one engine run per block with denormals flushed, and the audio
// side of syncLock, which is tried at most once per end and never waited for.
#include <cmath>
#include <cstdlib>

#include "data/parameters.h"
#include "dsp/engine_block.h"
#include "dsp/fp_env.h"
#include "plugin/feedback_bound.h"
#include "plugin/plugin.h"
#include "plugin/sync_lock.h"

using namespace vst3;

namespace {

// ---------------------------------------------------------- buses

// The first channel across the buses in order, as the one-entry channel
// tables take it; further buses and channels are ignored. Null when there is
// none or the host left its pointer out.
float* firstChannel(const AudioBusBuffers* buses, int32 count) {
    if (buses == nullptr) return nullptr;
    for (int32 b = 0; b < count; ++b) {
        if (buses[b].numChannels < 1) continue;
        return buses[b].channelBuffers32 == nullptr ? nullptr : buses[b].channelBuffers32[0];
    }
    return nullptr;
}

// Zeros every output channel the host gave a buffer for.
void writeSilence(const ProcessData* data, int32 n) {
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

void applyToEngine(plugin* p, std::size_t k, float v) { engine_set_parameter(&p->engine, parameterInData[k].index, v); }

// Brings parameters, parametersSync and the engine together after a state
// call; the caller holds syncLock.
void reconcile(plugin* p) {
    if (p->synced == 0) {
        for (std::size_t k = 0; k < parameterCount; ++k) {
            if (p->stateLoaded != 0) {
                p->parameters[k] = p->parametersSync[k];
                applyToEngine(p, k, p->parameters[k]);
            } else if (p->parameters[k] != p->parametersSync[k]) {
                p->parametersSync[k] = p->parameters[k];
                applyToEngine(p, k, p->parameters[k]);
            }
        }
    }
    p->synced = 1;
    p->stateLoaded = 0;
}

// The block's changes, read from the host's queues in one pass at block
// start: the first point of each queue when it sits at offset 0 takes
// effect at the start, the last point at offset 1 or more at the end. The
// queues are the call's input and cannot change during it, so reading the
// end's points early is the same as reading them at the end. The end keeps
// one value per parameter, the last of its queues in order: the engine's
// setters only store, so the last write is all that shows.
struct BlockChanges {
    float endValue[parameterCount];
    bool endPending[parameterCount];
};

// Applies one change; held: the audio thread holds syncLock.
void applyChange(plugin* p, int k, float f, bool held) {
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

// Applies the start's changes and keeps the end's in `end` (given empty).
void processStartParams(plugin* p, const ProcessData* data, bool held, BlockChanges* end) {
    IParameterChanges* changes = data->inputParameterChanges;
    int32 n = changes == nullptr ? 0 : changes->vtbl->getParameterCount(changes);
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
        // An ID that is none of the three acts on Rate, on purpose: the
        // module has always done so (its lookup falls back to the first
        // record, as the controller's conversions do), process() cannot
        // refuse one queue, and skipping it now would change how projects
        // that send such an ID have always sounded.
        int k = parameterRecordOfId(q->vtbl->getParameterId(q));
        if (k < 0) k = 0;
        // A NaN would poison the delay memory and every later saved state.
        if (atStart) {
            const float f = parameterStoredOfNormalized(parameterInData[k], first);
            if (!std::isnan(f)) applyChange(p, k, f, held);
        }
        if (atEnd) {
            const float f = parameterStoredOfNormalized(parameterInData[k], last);
            if (!std::isnan(f)) {
                end->endValue[k] = f;
                end->endPending[k] = true;
            }
        }
    }
}

void processEndParams(plugin* p, const BlockChanges& end, bool held) {
    for (std::size_t k = 0; k < parameterCount; ++k) {
        if (end.endPending[k]) applyChange(p, static_cast<int>(k), end.endValue[k], held);
    }
}

// Tries syncLock once and reconciles when it got it.
bool tryLock(plugin* p) {
    const bool held = syncLockExchange(&p->syncLock, 1) == 0;
    if (held) reconcile(p);
    return held;
}

}  // namespace

// ------------------------------------------------------------ activation

tresult pluginSetActive(void* self, TBool state) {
    plugin* p = pluginOfComponent(self);
    if (p->mem != nullptr) {
        std::free(p->mem);
        p->mem = nullptr;
    }
    if (state == 0) return kResultOk;
    p->busesActive = p->inputActive != 0 && p->outputActive != 0 ? 1 : 0;
    engine_set_sample_rate(&p->engine, p->sampleRate);
    std::uint64_t n = engine_mem_req(&p->engine);
    if (n != 0) {
        void* block = std::malloc(n);
        if (block == nullptr) return kOutOfMemory;
        p->mem = block;
        engine_mem_set(&p->engine, block);
    }
    engine_reset(&p->engine);
    feedbackBoundStore(&p->feedbackBound, engine_feedback_reach(&p->engine));
    return kResultOk;
}

// ---------------------------------------------------------------- block

tresult pluginProcess(void* self, ProcessData* data) {
    plugin* p = pluginOfProcessor(self);
    if (data == nullptr) return kInvalidArgument;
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
    const bool heldAtStart = tryLock(p);
    BlockChanges end{};
    processStartParams(p, data, heldAtStart, &end);

    const int32 n = data->numSamples < 0 ? 0 : data->numSamples;
    p->inputChannels[0] = firstChannel(data->inputs, data->numInputs);
    p->outputChannels[0] = firstChannel(data->outputs, data->numOutputs);
    // The engine runs only with its delay memory (never while inactive or
    // after a failed activation) and on buffers that exist; a flush of zero
    // samples touches no buffer and still lets pending Rate changes land.
    const bool buffers = n == 0 || (p->inputChannels[0] != nullptr && p->outputChannels[0] != nullptr);
    if (p->busesActive == 1 && p->mem != nullptr && buffers) {
        engine_process_block(&p->engine, p->inputChannels, p->outputChannels, static_cast<std::uint64_t>(n));
    } else {
        writeSilence(data, n);
    }

    const bool held = heldAtStart || tryLock(p);
    processEndParams(p, end, held);
    if (held) {
        // Only a block that holds the lock changes the engine's gains.
        feedbackBoundStore(&p->feedbackBound, engine_feedback_reach(&p->engine));
        syncLockRelease(&p->syncLock);
    }
    fp_env_restore(fp);
    return kResultOk;
}
