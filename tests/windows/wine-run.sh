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
wine=${SWEEPCOMB_WINE:-$(command -v wine64 || true)}  # SWEEPCOMB_WINE: for wine_run_test.sh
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

# A start that fails: Wine gives up before the program runs. Under load a
# client can meet a wineserver that is shutting down ("wine client error:0:
# recvmsg: Connection reset by peer", status 1 in a few milliseconds), and
# with WINEDEBUG=-all other loader failures say nothing at all. The program
# marks its own start (started_mark.cpp), so a run without the mark is
# started once more, and the log says so; a program that ran is judged by
# its own result and never run again.
mark=$(mktemp "${TMPDIR:-/tmp}/sweepcomb-started.XXXXXX")
trap 'rm -f "$mark"' EXIT
export SWEEPCOMB_STARTED_MARK="Z:${mark//\//\\}"
for attempt in 1 2; do
  rm -f "$mark"
  set +e
  "$wine" "$@"
  status=$?
  set -e
  if [ "$status" -eq 0 ] || [ -e "$mark" ]; then exit "$status"; fi
  if [ "$attempt" -eq 1 ]; then
    echo "wine-run: Wine did not start $(basename "$1") (status $status, no start mark): starting it once more" >&2
  fi
done
echo "wine-run: Wine did not start $(basename "$1") the second time either (status $status)" >&2
exit "$status"
