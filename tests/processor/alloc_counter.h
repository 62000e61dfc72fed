// Counts the allocations made on the calling thread while switched on, and
// can make the next allocation on this thread fail. Without sanitizers the
// test binary replaces malloc and friends; under ASan/TSan their allocator
// hooks count and failures cannot be injected.
#pragma once

namespace alloc_counter {

// Allocations made on this thread while counting is on.
void start();
long stop();

// True when failNext can make an allocation fail in this build.
bool canFail();
// The next allocation on this thread returns null.
void failNext();

}  // namespace alloc_counter
