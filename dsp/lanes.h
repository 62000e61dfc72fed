// Names: lanes<N> is the form with N lanes, lane_form the concept they model;
// the paths' own helpers are unprefixed, in anonymous namespaces.
//
// The lane vocabulary: what the engine's lanes path (dsp/lanes_path.h) asks
// of a form that works on L::n floats side by side. dsp/lanes1.h (one lane,
// plain floats), dsp/lanes4.h (four, the compiler's portable vectors) and
// dsp/lanes8.h (eight, AVX2 intrinsics) each provide it and are checked
// against it where they are defined.
//
// Why every form gives the scalar steps' bits: each operation below works
// lane by lane as the one IEEE single-precision operation it names, rounded
// to nearest like the scalar instruction, and the path states each
// operation in the scalar order. No product may fuse into a sum
// (-ffp-contract=off in every unit, and no FMA in any instruction set the
// units are built for), and nothing reorders (no fast math). Flushing
// denormals reaches the vector units too: MXCSR governs SSE and AVX, and on
// AArch64 FPCR.FZ governs the vector instructions as it does the scalar ones.
#pragma once

#include <concepts>
#include <cstdint>

template <class L>
concept lane_form = requires(typename L::f a, typename L::f b, typename L::i m, typename L::i k, float s, int32_t w,
                             float* p, const float* cp, typename L::f& out) {
    // Lane count, float lanes, 32-bit integer lanes (masks: 0 or -1 per lane).
    { L::n } -> std::convertible_to<int>;
    // Unaligned load and store of n floats; one float in every lane.
    { L::load(cp) } -> std::same_as<typename L::f>;
    L::store(p, a);
    { L::splat(s) } -> std::same_as<typename L::f>;
    { L::splat_int(w) } -> std::same_as<typename L::i>;
    // 0, 1, ..., n - 1 and 1.0, 2.0, ..., n.
    { L::iota() } -> std::same_as<typename L::i>;
    { L::ramp() } -> std::same_as<typename L::f>;
    // The arithmetic, lane by lane; a product of the signal rounded and
    // flushed as x86-64 does it (fp_env_mul_as_x86).
    { a + b } -> std::same_as<typename L::f>;
    { a - b } -> std::same_as<typename L::f>;
    { a* b } -> std::same_as<typename L::f>;
    { L::mul_as_x86(a, b) } -> std::same_as<typename L::f>;
    { m + k } -> std::same_as<typename L::i>;
    { m - k } -> std::same_as<typename L::i>;
    { m& k } -> std::same_as<typename L::i>;
    { m | k } -> std::same_as<typename L::i>;
    { m ^ k } -> std::same_as<typename L::i>;
    { ~m } -> std::same_as<typename L::i>;
    // Compares to masks, and the lanes of a or b by a mask.
    { L::lt(a, b) } -> std::same_as<typename L::i>;
    { L::le(a, b) } -> std::same_as<typename L::i>;
    { L::eq(m, k) } -> std::same_as<typename L::i>;
    { L::select(m, a, b) } -> std::same_as<typename L::f>;
    { L::all(m) } -> std::same_as<bool>;
    { L::none(m) } -> std::same_as<bool>;
    // The same bits seen as the other type; truncation toward zero (as the
    // scalar cast) and the exact conversion back.
    { L::bits(a) } -> std::same_as<typename L::i>;
    { L::from_bits(m) } -> std::same_as<typename L::f>;
    { L::trunc(a) } -> std::same_as<typename L::i>;
    { L::to_float(m) } -> std::same_as<typename L::f>;
    // {s, a[0], ..., a[n - 2]}: each lane's predecessor; the last lane.
    { L::shift_in(a, s) } -> std::same_as<typename L::f>;
    { L::last(a) } -> std::same_as<float>;
    // The table reads of the comb's two feedforward cells: base[m] and
    // base[k] lane by lane, where every index lies below newest + n (the
    // group's own new cells from newest on are written).
    L::gather2(cp, w, m, k, out, out);
};
