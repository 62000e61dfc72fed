// The one-byte lock between the audio thread and the state calls: taken and
// released only by sequentially consistent atomic exchange.
//
// The compiler's atomic builtins work on the plain byte inside the malloc'ed
// object on every toolchain we build with, including C++ libraries that lack
// std::atomic_ref.
#pragma once

#include <cstdint>

static_assert(__atomic_always_lock_free(sizeof(std::uint8_t), 0), "the audio thread must never wait");

// Stores v and returns the old value.
inline std::uint8_t syncLockExchange(std::uint8_t* lock, std::uint8_t v) {
    return __atomic_exchange_n(lock, v, __ATOMIC_SEQ_CST);
}
