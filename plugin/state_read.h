// Reads a whole host stream into memory, from position 0 to its end,
// whatever its position when it was handed over: the whole stream is the
// state. Shared by the processor's and the controller's state loads.
#pragma once

#include <cstdint>

#include "vst3/stream.h"

// 0 on success: *buffer (malloc'ed, the caller frees it; null when *length
// is 0 or less) and *length hold the stream's bytes. -1 on failure (refused
// seek or tell, failed allocation, short read): *buffer is null, nothing to free.
int stateRead(vst3::IBStream* s, void** buffer, std::int64_t* length);
