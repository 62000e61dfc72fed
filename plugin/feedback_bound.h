// The word that getTailSamples reads while the audio thread runs: the bound
// on the feedback gain (engine_feedback_reach) as a float's bits, written by
// the processor's own calls only while they hold syncLock (or before
// processing starts), read by anyone without it.
//
// getTailSamples may come from any thread during processing; a lock, even
// one it only tried, would make the audio thread skip its parameter changes
// for a block, and the engine itself belongs to the audio thread. The
// engine's gains change only in blocks that hold syncLock, and those blocks
// publish the new bound before letting go; between them the smoothed gain
// only moves toward its target, so the bound still holds. A state load
// raises it as it queues its values, as these reach the engine at the next
// block. The word is read and written by the compiler's atomic builtins, as
// syncLock is.
//
// Names: feedbackBound is the word and its two operations.
#pragma once

#include <bit>
#include <cstdint>

static_assert(__atomic_always_lock_free(sizeof(std::uint32_t), 0), "the audio thread must never wait");

inline void feedbackBoundStore(std::uint32_t* word, float reach) {
    __atomic_store_n(word, std::bit_cast<std::uint32_t>(reach), __ATOMIC_RELEASE);
}

inline float feedbackBoundLoad(const std::uint32_t* word) {
    return std::bit_cast<float>(__atomic_load_n(word, __ATOMIC_ACQUIRE));
}
