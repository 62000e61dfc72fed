// The one-byte lock between the audio thread and the state calls: taken by
// atomic exchange, given back by a store with release order (what holding
// it wrote is seen by the next taker; a locked exchange would also wait for
// every earlier store of the block to drain, which a release store need not).
//
// The compiler's atomic builtins work on the plain byte inside the malloc'ed
// object on every toolchain we build with, including C++ libraries that lack
// std::atomic_ref.
//
// Names: syncLock is the lock and its operations, syncFlag the flag read
// beside it.
#pragma once

#include <cstdint>

static_assert(__atomic_always_lock_free(sizeof(std::uint8_t), 0), "the audio thread must never wait");

// Stores v and returns the old value.
inline std::uint8_t syncLockExchange(std::uint8_t* lock, std::uint8_t v) {
    return __atomic_exchange_n(lock, v, __ATOMIC_SEQ_CST);
}

// Gives the lock back; only its holder calls this.
inline void syncLockRelease(std::uint8_t* lock) { __atomic_store_n(lock, std::uint8_t{0}, __ATOMIC_RELEASE); }

// The flag `synced`, written only under the lock, read by the audio thread
// without it too: a block with nothing to apply takes the lock only when a
// state call has left something to reconcile (a read that misses a write
// just made finds it one block later, as a busy lock would).
inline std::uint8_t syncFlagRead(const std::uint8_t* flag) { return __atomic_load_n(flag, __ATOMIC_RELAXED); }
inline void syncFlagWrite(std::uint8_t* flag, std::uint8_t v) { __atomic_store_n(flag, v, __ATOMIC_RELAXED); }
