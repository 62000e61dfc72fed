#!/usr/bin/env bash
# The Windows suite: cross-builds the module, its host-level tests and the
# fixed render with MinGW-w64 (preset "windows"), and runs them under Wine,
# headless, in a temporary prefix of its own that is removed at the end. The
# render comparison also needs the Linux build of the same tree
# (build/release), which is brought up to date first. Prints ctest's closing
# line, or "N passed, N failed" when a build step fails; then any Wine start
# that failed and was made once more (tests/windows/wine-run.sh).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)
fail() { echo "=== windows: $1"; echo "0 passed, 1 failed"; exit 1; }

"$root/scripts/install-deps" windows || fail "could not install the cross toolchain and Wine"

cmake --preset release >/dev/null && cmake --build --preset release -j "$jobs" --target sweepcomb platform_render_fixed \
  sweepcomb_stereo platform_render_fixed_stereo \
  sweepcomb_clap clap_render_fixed \
  || fail "the Linux render program did not build"

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-wine.XXXXXX") || fail "no temporary prefix"
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() { "$wineserver" -k 2>/dev/null; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
# One server for the whole run instead of one per test program.
"$wineserver" -p 2>/dev/null || true

# The build runs the test programs once to list their cases, so it needs the
# prefix too.
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" || fail "the Windows build failed"
ctest --preset windows -j "$jobs"
status=$?
# Starts that Wine failed and tests/windows/wine-run.sh made again: shown,
# since ctest prints a passing test's output nowhere else.
retried=$(grep -h '^wine-run: ' build/windows/Testing/Temporary/LastTest.log 2>/dev/null)
if [ -n "$retried" ]; then
  echo "=== windows: $(grep -c 'starting it once more' <<<"$retried") Wine starts failed and were made again:"
  echo "$retried"
fi
exit "$status"
