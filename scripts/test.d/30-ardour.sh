#!/usr/bin/env bash
# The host suite: the bundle of the release build in Ardour 7, run headless
# (tests/ardour). Installs Ardour when it is missing, builds the release
# preset with the suite switched on, runs the tests labelled "ardour" with a
# temporary HOME, and switches the suite off again so that the release
# preset's own test run stays free of Ardour. Every Ardour process runs
# under `timeout` inside tests/ardour/host_suite.sh.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
if ! "$root/scripts/install-deps" ardour; then
    echo "could not install Ardour"
    echo "0 passed, 1 failed"
    exit 1
fi

restore() { cmake --preset release -DSWEEPCOMB_ARDOUR_TESTS=OFF >/dev/null 2>&1; }
home=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-ardour-home.XXXXXX")
trap 'restore; rm -rf "$home"' EXIT

jobs=$(nproc 2>/dev/null || echo 2)
if ! { cmake --preset release -DSWEEPCOMB_ARDOUR_TESTS=ON >/dev/null &&
       cmake --build --preset release -j "$jobs"; }; then
    echo "release build with the host suite FAILED"
    echo "0 passed, 1 failed"
    exit 1
fi
HOME=$home XDG_CONFIG_HOME= XDG_CACHE_HOME= ctest --preset release -L ardour -j "$jobs"
