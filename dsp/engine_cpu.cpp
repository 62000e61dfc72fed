// Which vector forms this processor runs, asked once per process: cpuid
// traps to the hypervisor in a virtual machine (about 6 us a call), far too
// slow to ask for every instance.
#include <atomic>

#include "dsp/engine_paths.h"

#if defined(__x86_64__) && !defined(SWEEPCOMB_ENGINE_SCALAR)
#include <cpuid.h>
#include <immintrin.h>

namespace {

// XCR0, the register states the system saves on a context switch.
[[gnu::target("xsave")]] unsigned long long saved_states() { return _xgetbv(0); }

// AVX2 on the processor, and the SSE and AVX register states saved by the
// system (without which the upper halves would not survive a switch).
bool ask_avx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    if ((saved_states() & 6u) != 6u || __get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_AVX2) != 0;
}

// 0: not asked yet; 1: no; 2: yes. Two first instances on two threads may
// both ask; they find the same answer.
std::atomic<int> avx2_known{0};

}  // namespace

bool engine_cpu_has_avx2() {
    int known = avx2_known.load(std::memory_order_relaxed);
    if (known == 0) {
        known = ask_avx2() ? 2 : 1;
        avx2_known.store(known, std::memory_order_relaxed);
    }
    return known == 2;
}
#else
bool engine_cpu_has_avx2() { return false; }
#endif
