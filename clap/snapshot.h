// A few 32-bit words that one thread writes and others read whole, with no
// lock: a sequence count that is odd while a write is under way (a seqlock).
// The writer never waits, so the audio thread can be the writer; a reader
// on the audio thread only tries, and a reader elsewhere retries.
//
// Every access is an atomic operation (the words too), with release stores
// and acquire loads: a reader that sees any word of a write also sees the
// count that write made odd, so it cannot take a mixture of two writes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

template <std::size_t N>
class Snapshot {
public:
    // Only ever from one thread at a time (the owner of the values).
    void write(const std::uint32_t (&words)[N]) {
        const std::uint32_t s = sequence.fetch_add(1, std::memory_order_acq_rel);
        for (std::size_t i = 0; i < N; ++i) word[i].store(words[i], std::memory_order_release);
        sequence.store(s + 2, std::memory_order_release);
    }

    // True, with the words of one whole write, unless a write was under way.
    bool tryRead(std::uint32_t (&words)[N]) const {
        const std::uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0) return false;
        for (std::size_t i = 0; i < N; ++i) words[i] = word[i].load(std::memory_order_acquire);
        return sequence.load(std::memory_order_relaxed) == before;
    }

    // Off the audio thread: a write holds the words for a few stores only.
    void read(std::uint32_t (&words)[N]) const {
        while (!tryRead(words)) std::this_thread::yield();
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uint32_t> word[N]{};
};
