// The one platform call of the state side: the yield while a state call
// waits for syncLock.
#include "plugin/processor.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

// Lets the audio thread finish its parameter changes before the next attempt.
void yieldProcessor() {
#if defined(_WIN32)
    SwitchToThread();
#else
    sched_yield();
#endif
}
