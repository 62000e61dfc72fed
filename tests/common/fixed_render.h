// The schedule the fixed renders of every format share (tests/platform for
// the VST 3 module, tests/clap for the CLAP plug-in): what is played in which
// blocks, the seeded generator, and the file helpers. Each render is compared
// with the same render of the x86-64 Linux build, bit for bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fixed_render {

// One activation: noise for `noise` samples, then silence. A tail case holds
// Feedback high from the first block on.
struct Case {
    double sampleRate;
    int samples;
    int noise;
    bool tail;
    bool hostFlushes;
};
inline constexpr Case cases[] = {
    {48000.0, 3 * 48000, 3 * 48000, false, false},
    {44100.0, 44100, 44100, false, false},
    // At 95 % feedback the ring loses about 0.45 dB per millisecond: after
    // 2.4 s of silence it has passed 2^-126 and been flushed to zeros.
    {48000.0, 5000 + 2 * 48000 + 19200, 5000, true, false},
    {48000.0, 5000 + 2 * 48000 + 19200, 5000, true, true},
};
inline constexpr double tailFeedback = (95.0 + 99.9) / 199.8;  // normalized
inline constexpr int totalSamples = [] {
    int n = 0;
    for (const Case& c : cases) n += c.samples;
    return n;
}();
inline constexpr int blockSizes[] = {512, 480, 1, 1024, 64, 333, 2, 256};
inline constexpr int maxBlock = 1024;

struct Rng {
    std::uint64_t s = 0x5EC0B1A73F1D4C2Eull;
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

template <class T>
void put(std::FILE* f, const T* data, std::size_t n) {
    std::fwrite(data, sizeof(T), n, f);
}

template <class T>
bool get(std::FILE* f, std::vector<T>& v, std::size_t n) {
    v.resize(n);
    return std::fread(v.data(), sizeof(T), n, f) == n;
}

// Says whether two renders' samples are equal to the bit, naming the first
// that differs and both its bit patterns; true when they are all equal.
inline bool sameBits(const char* what, const std::vector<float>& a, const std::vector<float>& b) {
    const int n = static_cast<int>(a.size());
    if (b.size() != a.size()) {
        std::printf("%s: %d and %d samples\n", what, n, static_cast<int>(b.size()));
        return false;
    }
    int diffs = 0, first = -1;
    for (int i = 0; i < n; ++i) {
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) {
            if (first < 0) first = i;
            ++diffs;
        }
    }
    if (diffs == 0) {
        std::printf("%s: all %d samples equal to the bit\n", what, n);
        return true;
    }
    std::printf("%s: %d of %d samples differ, the first at %d (%08x, %08x)\n", what, diffs, n, first,
                std::bit_cast<std::uint32_t>(a[first]), std::bit_cast<std::uint32_t>(b[first]));
    return false;
}

// Every render's command line:
//   PROGRAM MODULE OUT        renders through MODULE (a bundle, a plug-in file)
//                             and writes the results to OUT
//   PROGRAM --compare A B     compares two such files
// `module` names the first argument in the usage text.
template <class Output>
int commandLine(int argc, char** argv, const char* module, bool (*render)(const char*, Output&),
                bool (*save)(const Output&, const char*), int (*compare)(const char*, const char*)) {
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s %s OUT | --compare A B\n", argv[0], module);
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

}  // namespace fixed_render
