// The object convention shared by the processor and the controller.
//
// An object is one malloc'ed block that starts with one function-table
// pointer per face, followed by one reference count shared by all faces. A
// face is the address of one of those pointers; a function called through
// face k steps back k pointers to find the block.
//
// Names: object is what every object shares (objectAddRef, objectRelease,
// objectOfFace).
//
// Hosts add and give back references from several threads at once (a
// scanner, the UI, the audio thread), so every change of the count is one
// atomic read-modify-write on the plain field, as the lock bytes are
// (plugin/sync_lock.h). An increment orders nothing; the decrement is
// acquire-release, so that whatever any thread did with the object happens
// before the thread that brings the count to zero frees it.
#pragma once

#include <cstdint>
#include <cstdlib>

static_assert(__atomic_always_lock_free(sizeof(std::uint32_t), 0), "reference counts must not take a lock");

template <class Object>
inline std::uint32_t objectAddRef(Object* o) {
    return __atomic_add_fetch(&o->refCount, 1u, __ATOMIC_RELAXED);
}

// Frees the whole block on the last release, whichever face it came through,
// after `lastRelease(o)` has given back what the object still holds. Only the
// thread whose decrement reached zero sees zero, so that work runs once.
template <class Object, class LastRelease>
inline std::uint32_t objectRelease(Object* o, LastRelease lastRelease) {
    const std::uint32_t n = __atomic_sub_fetch(&o->refCount, 1u, __ATOMIC_ACQ_REL);
    if (n == 0) {
        lastRelease(o);
        std::free(o);
    }
    return n;
}

// The block that face number `face` (0 for the block start) belongs to.
template <class Object, int face>
inline Object* objectOfFace(void* self) {
    return reinterpret_cast<Object*>(static_cast<char*>(self) - face * sizeof(void*));
}
