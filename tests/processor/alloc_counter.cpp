/*
 * Keeps an on/off switch, a count and a one-shot failure flag for each thread, fed by whichever
 * allocator the build has. Under ASan or TSan a malloc hook calls note, and nothing can be
 * refused. Otherwise the C allocation functions are defined here, pass through note and failNow,
 * and forward to glibc; operator new sits on top of malloc. A test calls start, runs the code on
 * the same thread and calls stop for the count.
 */
#include "alloc_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SWEEPCOMB_ALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SWEEPCOMB_ALLOC_HOOKS 1
#endif
#endif

namespace {
// Per thread, so what another thread allocates between start and stop is not counted and cannot
// use up a failure armed here.
thread_local bool counting = false;
thread_local bool failing = false;
thread_local long counted = 0;

inline void note() {
    if (counting) ++counted;
}
}  // namespace

namespace alloc_counter {
void start() {
    counted = 0;
    counting = true;
}
long stop() {
    counting = false;
    return counted;
}
#if defined(SWEEPCOMB_ALLOC_HOOKS)
bool canFail() { return false; }
#else
bool canFail() { return true; }
#endif
// Stays armed until the next allocating call on this thread, whether or not counting is on.
void failNext() { failing = true; }
}  // namespace alloc_counter

#if defined(SWEEPCOMB_ALLOC_HOOKS)

// From the sanitizer runtimes' allocator interface (its header is not
// always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void onMalloc(const volatile void*, std::size_t) { note(); }
void onFree(const volatile void*) {}
// Initialized during static initialization, so the hooks are in place before main runs.
const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace

#else

// glibc's own allocator under the replaced entry points.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Clears the flag as it reports it, so exactly one request is refused and the one after it
// succeeds.
inline bool failNow() {
    if (!failing) return false;
    failing = false;
    return true;
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    note();
    return failNow() ? nullptr : __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    note();
    return failNow() ? nullptr : __libc_calloc(n, size);
}
// A refused call leaves p alone, so the caller still owns the old block, as the C standard
// requires.
void* realloc(void* p, std::size_t n) {
    note();
    return failNow() ? nullptr : __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    note();
    return failNow() ? nullptr : __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
    note();
    return failNow() ? nullptr : __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    note();
    void* p = failNow() ? nullptr : __libc_memalign(alignment, n);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

// malloc may return null for zero bytes, which would look like a failure here, so at least one
// byte is requested.
void* operator new(std::size_t n) {
    void* p = malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return malloc(n == 0 ? 1 : n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return malloc(n == 0 ? 1 : n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }

#endif
