// The component state and the state side of syncLock (definitions of
// ProcessorOf<P>, plugin/processor.h). The state calls never touch the
// engine: they meet the audio thread in parametersSync, and the audio thread
// applies loaded values at its next block that gets the lock. The bytes are
// the product's own format (ProcessorKind<P>::stateEncode, stateDecode).
#pragma once

#include <cmath>
#include <cstdlib>

#include "data/parameters.h"
#include "dsp/engine.h"
#include "plugin/feedback_bound.h"
#include "plugin/processor.h"
#include "plugin/state_read.h"
#include "plugin/sync_lock.h"

namespace processor_detail {

// The state side waits; the audio side only ever tries once. Given back
// with syncLockRelease (sync_lock.h), as the audio thread gives it back.
template <class P>
void syncLockTake(P* p) {
    while (syncLockExchange(&p->syncLock, 1) != 0) yieldProcessor();
}

}  // namespace processor_detail

template <class P>
vst3::tresult ProcessorOf<P>::getState(void* self, vst3::IBStream* s) {
    using Kind = ProcessorKind<P>;
    P* p = ofComponent(self);
    if (s == nullptr) return vst3::kResultFalse;
    float values[Kind::parameterCount];
    processor_detail::syncLockTake(p);
    for (std::size_t k = 0; k < Kind::parameterCount; ++k) values[k] = p->parametersSync[k];
    syncFlagWrite(&p->synced, 0);
    syncLockRelease(&p->syncLock);
    unsigned char bytes[Kind::stateSize];
    Kind::stateEncode(values, bytes);
    // One write, not continued when short: a host's stream that takes fewer
    // bytes has failed the save.
    vst3::int32 written = 0;
    s->vtbl->write(s, bytes, static_cast<vst3::int32>(Kind::stateSize), &written);
    return written == static_cast<vst3::int32>(Kind::stateSize) ? vst3::kResultOk : vst3::kResultFalse;
}

template <class P>
vst3::tresult ProcessorOf<P>::setState(void* self, vst3::IBStream* s) {
    using Kind = ProcessorKind<P>;
    P* p = ofComponent(self);
    if (s == nullptr) return vst3::kResultFalse;
    void* buffer = nullptr;
    std::int64_t length = 0;
    if (stateRead(s, &buffer, &length) != 0) return vst3::kResultFalse;
    float values[Kind::parameterCount];
    const bool valid = length == static_cast<std::int64_t>(Kind::stateSize) &&
                       Kind::stateDecode(static_cast<const unsigned char*>(buffer), Kind::stateSize, values);
    std::free(buffer);
    if (!valid) return vst3::kResultFalse;
    const ParameterInData* records = Kind::table().data;
    float limited[Kind::parameterCount];
    for (std::size_t k = 0; k < Kind::parameterCount; ++k) {
        limited[k] = static_cast<float>(parameterAdjustPlain(records[k], static_cast<double>(values[k])));
    }
    processor_detail::syncLockTake(p);
    syncFlagWrite(&p->synced, 0);
    for (std::size_t k = 0; k < Kind::parameterCount; ++k) {
        p->parametersSync[k] = limited[k];
        if (records[k].index == engine_param_feedback) {
            // The engine's gain moves from where it is to the loaded one.
            float loaded = std::fabs(engine_feedback_gain(limited[k]));
            float reach = feedbackBoundLoad(&p->feedbackBound);
            if (loaded > reach) feedbackBoundStore(&p->feedbackBound, loaded);
        }
    }
    p->stateLoaded = 1;
    syncLockRelease(&p->syncLock);
    return vst3::kResultOk;
}
