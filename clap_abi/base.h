// Scalars, version, ids and the calling convention of the CLAP binary
// interface, as version 1.2.10 lays them out.
//
// Every record of the interface has natural alignment and the same layout on
// every 64-bit target we build for (x86-64 and aarch64 Linux, x86-64
// Windows); the static_asserts in these headers pin those sizes and offsets.
// 32-bit targets lay some records out differently and are not supported.
//
// Contract comments use the interface's own thread and state words:
// [main-thread], [audio-thread] (one thread at a time, real-time rules),
// [thread-safe] (any thread, possibly at once), [active] / [!active]
// (between activate and deactivate, or outside), [processing] (between
// start_processing and stop_processing), [being-activated] (inside activate).
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 8, "the CLAP records here are laid out for 64-bit targets");

// On every function pointer of the interface. It changes nothing on x86-64
// and aarch64, but 32-bit Windows and a non-default convention switch would
// need it, so our own types carry it as the interface's do.
#if defined(_WIN32) || defined(__CYGWIN__)
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

namespace clap {

using clap_id = std::uint32_t;
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Capacities of fixed text fields, the terminating zero included.
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

struct clap_version_t {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};
static_assert(sizeof(clap_version_t) == 12 && alignof(clap_version_t) == 4);
static_assert(offsetof(clap_version_t, minor) == 4 && offsetof(clap_version_t, revision) == 8);

// The version these declarations implement.
inline constexpr clap_version_t CLAP_VERSION = {1, 2, 10};

// 0.x versions were pre-releases; every 1.x or later version can load a 1.y
// plug-in (a future major is not refused by this rule).
constexpr bool clap_version_is_compatible(const clap_version_t& v) { return v.major >= 1; }

}  // namespace clap
