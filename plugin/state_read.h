// Reads a whole host stream into memory, from position 0 to its end,
// whatever its position when it was handed over: the whole stream is the
// state. Hosts differ in where they leave a stream (some hand back the one
// getState has just written, still at its end); reading from 0 gives the
// same answer for all of them, and a stream that holds more than the state
// is refused by the length check instead of being read from the middle.
// Shared by the processor's and the controller's state loads.
//
// Names: state is the component state (this reader, data/state_codec.h).
#pragma once

#include <cstdint>

#include "vst3/stream.h"

// Longest stream read. A state is 12 bytes; a stream that claims more than
// this is refused before anything is allocated, so a broken or hostile
// host's length cannot make the module ask for gigabytes.
inline constexpr std::int64_t stateReadMaxLength = std::int64_t{1} << 20;

// 0 on success: *buffer (malloc'ed, the caller frees it; null when *length
// is 0 or less) and *length hold the stream's bytes. -1 on failure (refused
// seek or tell, a length above stateReadMaxLength, failed allocation, short
// read): *buffer is null, nothing to free.
int stateRead(vst3::IBStream* s, void** buffer, std::int64_t* length);
