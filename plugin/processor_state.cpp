// The 12-byte component state (Rate, Amount, Feedback as little-endian
// 32-bit floats) and the state side of syncLock. The state calls never touch
// the engine: they meet the audio thread in parametersSync, and the audio
// thread applies loaded values at its next block that gets the lock.
#include <cmath>
#include <cstdlib>

#include "data/parameters.h"
#include "data/state_codec.h"
#include "plugin/feedback_bound.h"
#include "plugin/plugin.h"
#include "plugin/state_read.h"
#include "plugin/sync_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

using namespace vst3;

namespace {

// Lets the audio thread finish its parameter changes before the next attempt.
void yieldProcessor() {
#if defined(_WIN32)
    SwitchToThread();
#else
    sched_yield();
#endif
}

// The state side waits; the audio side only ever tries once. Given back
// with syncLockRelease (sync_lock.h), as the audio thread gives it back.
void syncLockTake(plugin* p) {
    while (syncLockExchange(&p->syncLock, 1) != 0) yieldProcessor();
}

}  // namespace

tresult pluginGetState(void* self, IBStream* s) {
    plugin* p = pluginOfComponent(self);
    if (s == nullptr) return kResultFalse;
    float values[parameterCount];
    syncLockTake(p);
    for (std::size_t k = 0; k < parameterCount; ++k) values[k] = p->parametersSync[k];
    p->synced = 0;
    syncLockRelease(&p->syncLock);
    unsigned char bytes[stateSize];
    stateEncode(values, bytes);
    // One write, not continued when short: a host's stream that takes fewer
    // bytes has failed the save.
    int32 written = 0;
    s->vtbl->write(s, bytes, static_cast<int32>(stateSize), &written);
    return written == static_cast<int32>(stateSize) ? kResultOk : kResultFalse;
}

tresult pluginSetState(void* self, IBStream* s) {
    plugin* p = pluginOfComponent(self);
    if (s == nullptr) return kResultFalse;
    void* buffer = nullptr;
    std::int64_t length = 0;
    if (stateRead(s, &buffer, &length) != 0) return kResultFalse;
    float values[parameterCount];
    const bool valid = length == static_cast<std::int64_t>(stateSize) &&
                       stateDecode(static_cast<const unsigned char*>(buffer), stateSize, values);
    std::free(buffer);
    if (!valid) return kResultFalse;
    float limited[parameterCount];
    for (std::size_t k = 0; k < parameterCount; ++k) {
        limited[k] = static_cast<float>(parameterAdjustPlain(parameterInData[k], static_cast<double>(values[k])));
    }
    syncLockTake(p);
    p->synced = 0;
    for (std::size_t k = 0; k < parameterCount; ++k) {
        p->parametersSync[k] = limited[k];
        if (parameterInData[k].index == engine_param_feedback) {
            // The engine's gain moves from where it is to the loaded one.
            float loaded = std::fabs(engine_feedback_gain(limited[k]));
            float reach = feedbackBoundLoad(&p->feedbackBound);
            if (loaded > reach) feedbackBoundStore(&p->feedbackBound, loaded);
        }
    }
    p->stateLoaded = 1;
    syncLockRelease(&p->syncLock);
    return kResultOk;
}
