#!/usr/bin/env bash
# The aarch64 Linux suite: cross-builds the module, the unit and host-level
# tests, the fixed render and the offline renderer (against Debian's arm64
# libsndfile) with g++-aarch64-linux-gnu (preset "arm64-linux") and runs them
# under qemu-aarch64. The render comparisons also need the x86-64 Linux
# build of the same tree (build/release), which is brought up to date first.
# Ardour and the benchmarks are not built for aarch64. Prints ctest's
# closing line, or "N passed, N failed" when a build step fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
fail() { echo "=== arm64-linux: $1"; echo "0 passed, 1 failed"; exit 1; }

"$root/scripts/install-deps" base render arm64 || fail "could not install the cross toolchain, qemu-user and the arm64 libraries"

cmake --preset release >/dev/null && cmake --build --preset release -j "$jobs" --target sweepcomb platform_render_fixed \
  sweepcomb_stereo platform_render_fixed_stereo \
  sweepcomb_clap clap_render_fixed sweepcomb-render \
  || fail "the x86-64 render programs did not build"

# The build runs the test programs once, under the emulator, to list their cases.
cmake --preset arm64-linux >/dev/null && cmake --build --preset arm64-linux -j "$jobs" || fail "the aarch64 build failed"
ctest --preset arm64-linux -j "$jobs"
