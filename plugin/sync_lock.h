// The one-byte lock between the audio thread and the state calls: taken by
// atomic exchange, given back by a store with release order (what holding
// it wrote is seen by the next taker; a locked exchange would also wait for
// every earlier store of the block to drain, which a release store need not).
//
// The compiler's atomic builtins work on the plain byte inside the malloc'ed
// object on every toolchain we build with, including C++ libraries that lack
// std::atomic_ref.
//
// Prefix syncLock: the lock and its operations.
#pragma once

#include <cstdint>

static_assert(__atomic_always_lock_free(sizeof(std::uint8_t), 0), "the audio thread must never wait");

// Stores v and returns the old value.
inline std::uint8_t syncLockExchange(std::uint8_t* lock, std::uint8_t v) {
    return __atomic_exchange_n(lock, v, __ATOMIC_SEQ_CST);
}

// Gives the lock back; only its holder calls this.
inline void syncLockRelease(std::uint8_t* lock) { __atomic_store_n(lock, std::uint8_t{0}, __ATOMIC_RELEASE); }
