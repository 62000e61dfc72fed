// The object convention shared by the processor and the controller.
//
// An object is one malloc'ed block that starts with one function-table
// pointer per face, followed by one reference count shared by all faces. A
// face is the address of one of those pointers; a function called through
// face k steps back k pointers to find the block.
#pragma once

#include <cstdint>
#include <cstdlib>

template <class Object>
inline std::uint32_t objectAddRef(Object* o) {
    return ++o->refCount;
}

// Frees the whole block on the last release, whichever face it came through.
template <class Object>
inline std::uint32_t objectRelease(Object* o) {
    std::uint32_t n = --o->refCount;
    if (n == 0) std::free(o);
    return n;
}

// The block that face number `face` (0 for the block start) belongs to.
template <class Object, int face>
inline Object* objectOfFace(void* self) {
    return reinterpret_cast<Object*>(static_cast<char*>(self) - face * sizeof(void*));
}
