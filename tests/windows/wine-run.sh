#!/usr/bin/env bash
# Runs a Windows test program under Wine, headless and quiet, in the prefix
# named by WINEPREFIX (scripts/test.d/20-windows.sh makes a temporary one);
# without it, in a per-user prefix under the temporary folder, never ~/.wine.
# The first caller sets the prefix up under a lock, so that parallel test and
# discovery runs do not race on it.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/sweepcomb-wine-$(id -u)}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine64 is not installed (scripts/install-deps windows)" >&2; exit 127; }
mkdir -p "$WINEPREFIX"
if [ ! -e "$WINEPREFIX/.sweepcomb-ready" ]; then
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.sweepcomb-ready" ]; then
      # Wine's background services outlive wineboot: they must not inherit
      # the lock, or it would be held for as long as they run.
      "$wine" wineboot.exe -i >/dev/null 2>&1 9>&- || true
      touch "$WINEPREFIX/.sweepcomb-ready"
    fi
  ) 9>"$WINEPREFIX/.lock"
fi
exec "$wine" "$@"
