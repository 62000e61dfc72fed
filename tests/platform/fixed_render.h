// What both fixed renders (render_fixed.cpp, render_fixed_stereo.cpp) share:
// their seeded random numbers, made with exact operations so that every
// platform draws the same ones, and their command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

struct FixedRng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Full-mantissa double in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    // Float in [-1, 1) built from 24 random bits with exact operations.
    float noise() { return static_cast<float>(next() >> 40) * 0x1p-23f - 1.0f; }
};

//   PROGRAM BUNDLE OUT        renders through BUNDLE and writes the results to OUT
//   PROGRAM --compare A B     compares two such files
template <class Output>
int fixedRenderMain(int argc, char** argv, bool (*render)(const char*, Output&),
                    bool (*save)(const Output&, const char*), int (*compare)(const char*, const char*)) {
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUNDLE OUT | --compare A B\n", argv[0]);
        return 2;
    }
    Output o;
    if (!render(argv[1], o)) return 1;
    if (!save(o, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
