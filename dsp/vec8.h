// Eight floats side by side for the engine's widest steps on x86-64 with
// AVX2, chosen at run time (cpu_has_avx2): the module itself is built
// for plain x86-64, and only functions marked SWEEPCOMB_AVX2 use these.
// AVX2 is asked for without FMA, so no product can fuse into a sum; the
// bits are those of the scalar steps for the reasons dsp/vec4.h gives.
//
// GCC for Windows does not align the stack for 32-byte spills, so the
// eight-lane form is left out there. Clang refuses the eight-lane register
// operands of gather() in functions not marked for AVX, so its builds (the
// fuzz preset) keep to the narrow form.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(_WIN32) && !defined(__clang__) && !defined(SWEEPCOMB_ENGINE_SCALAR)
#define SWEEPCOMB_VEC8 1

// Eight-lane values pass by value only between always-inlined functions,
// so the calling convention GCC warns about is never used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cpuid.h>

// Whether this processor runs AVX2 and the system saves its registers
// (XCR0 holds the SSE and AVX state bits). Asked once, at engine_init: cpuid
// traps to the hypervisor in a virtual machine, far too slow for a block.
inline bool cpu_has_avx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6u) != 6u || __get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_AVX2) != 0;
}

// Not marked for AVX2 themselves: GCC refuses to inline such a function into
// the plain templates it passes through, which only become AVX2 code once
// inlined into the one function that is (process_landed_avx2).
#define SWEEPCOMB_AVX2 [[gnu::always_inline]] inline

using f32x8 = float __attribute__((vector_size(32)));
using i32x8 = int32_t __attribute__((vector_size(32)));

// The comb's eight lanes (see dsp/engine.cpp, comb_chunk_lanes).
struct lanes8 {
    static constexpr int n = 8;
    using f = f32x8;
    using i = i32x8;
    // One broadcast: GCC builds the vector from its lanes here with a chain
    // of inserts (these functions are not themselves marked for AVX2).
    SWEEPCOMB_AVX2 static f splat(float v) {
        f r;
        __asm__("vbroadcastss %1, %0" : "=x"(r) : "x"(v));
        return r;
    }
    SWEEPCOMB_AVX2 static i splat_int(int32_t v) {
        i r;
        __asm__("vmovd %1, %x0\n\tvpbroadcastd %x0, %0" : "=x"(r) : "r"(v));
        return r;
    }
    SWEEPCOMB_AVX2 static i iota() { return i{0, 1, 2, 3, 4, 5, 6, 7}; }
    SWEEPCOMB_AVX2 static f ramp() { return f{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}; }
    SWEEPCOMB_AVX2 static f load(const float* p) {
        f v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    SWEEPCOMB_AVX2 static void store(float* p, const f& v) { std::memcpy(p, &v, sizeof v); }
    // Truncation toward zero (vcvttps2dq), as the scalar cast.
    SWEEPCOMB_AVX2 static i trunc(f v) { return __builtin_convertvector(v, i); }
    SWEEPCOMB_AVX2 static f to_float(i v) { return __builtin_convertvector(v, f); }
    // Vector casts, not std::bit_cast: an unoptimised build calls that out of
    // line, compiled without AVX, and its return convention differs.
    SWEEPCOMB_AVX2 static i bits(f v) { return (i)v; }
    SWEEPCOMB_AVX2 static f from_bits(i v) { return (f)v; }
    // Lane k of the 16 floats lo:hi, for idx in [0, 16).
    SWEEPCOMB_AVX2 static f select16(const f& lo, const f& hi, const i& idx) {
        f r, a, b;
        i m;
        __asm__(
            "vpermps %[lo], %[idx], %[a]\n\t"
            "vpermps %[hi], %[idx], %[b]\n\t"
            "vpslld $28, %[idx], %[m]\n\t"
            "vblendvps %[m], %[b], %[a], %[r]"
            : [r] "=&x"(r), [a] "=&x"(a), [b] "=&x"(b), [m] "=&x"(m)
            : [lo] "x"(lo), [hi] "x"(hi), [idx] "x"(idx));
        return r;
    }
    // base[ie] and base[ib] lane by lane. The comb's two taps lie close
    // together (the delay moves far less than a cell per sample), so when
    // all sixteen reads fall in one window of 16 cells, every one already
    // written (the group's own eight from `newest` on included), two loads
    // and four permutes stand in for the two gathers.
    SWEEPCOMB_AVX2 static void gather2(const float* base, int32_t newest, const i& ie, const i& ib, f& e, f& b) {
        const int32_t lo = ie[0] - 4;
        if (lo >= 0 && lo + 16 <= newest + 8) {
            const i rel_e = ie - splat_int(lo);
            const i rel_b = ib - splat_int(lo);
            const i outside = (rel_e | rel_b) & splat_int(~15);
            bool inside;
            __asm__("vptest %1, %1" : "=@ccz"(inside) : "x"(outside));
            if (inside) {
                const f w0 = load(base + lo);
                const f w1 = load(base + lo + 8);
                e = select16(w0, w1, rel_e);
                b = select16(w0, w1, rel_b);
                return;
            }
        }
        e = gather(base, ie);
        b = gather(base, ib);
    }
    // Every lane of a compare's result is true.
    SWEEPCOMB_AVX2 static bool all(const i& m) {
        int signs;
        __asm__("vmovmskps %1, %0" : "=r"(signs) : "x"(m));
        return signs == 0xFF;
    }
    // No lane of a compare's result is true.
    SWEEPCOMB_AVX2 static bool none(const i& m) {
        bool zero;
        __asm__("vptest %1, %1" : "=@ccz"(zero) : "x"(m));
        return zero;
    }
    // All exponent bits set: an infinity or a NaN.
    SWEEPCOMB_AVX2 static i non_finite(const f& v) {
        return (bits(v) & splat_int(0x7F800000)) == splat_int(0x7F800000);
    }
    // {first, v[0], ..., v[6]}: each lane's predecessor.
    SWEEPCOMB_AVX2 static f shift_in(const f& v, float first) {
        const i idx = {0, 0, 1, 2, 3, 4, 5, 6};
        const f lead = splat(first);
        f r;
        __asm__("vpermps %[v], %[idx], %[r]\n\tvblendps $1, %[lead], %[r], %[r]"
                : [r] "=&x"(r)
                : [v] "x"(v), [idx] "x"(idx), [lead] "x"(lead));
        return r;
    }
    // base[idx] lane by lane, by one gather instruction. Written as assembly:
    // the compiler's own gather needs the AVX2 mark that these functions
    // cannot carry (see above). The mask (every lane) is used up by it.
    SWEEPCOMB_AVX2 static f gather(const float* base, i idx) {
        f r;
        i mask = splat_int(-1);
        __asm__("vgatherdps %[m], (%[b],%[i],4), %[r]"
                : [r] "=&x"(r), [m] "+&x"(mask)
                : [b] "r"(base), [i] "x"(idx)
                : "memory");
        return r;
    }
};
#pragma GCC diagnostic pop
#endif
