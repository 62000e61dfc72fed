#!/usr/bin/env bash
# tests/windows/wine-run.sh over a stand-in for Wine: a start that never
# reached the program is made once more, a program that started and failed is
# not, and a start that fails twice gives up with Wine's status.
#   wine_run_test.sh <wine-run.sh>
set -uo pipefail
runner=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix
mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/.sweepcomb-ready"

# The stand-in: each start is counted; the mode (the first argument) says
# which starts reach the "program", which then marks its start as
# started_mark.cpp does and exits with the given status.
cat >"$work/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1)); echo "$n" >"$COUNT"
mode=$1 status=$2
if [ "$mode" = never ] || { [ "$mode" = second ] && [ "$n" -lt 2 ]; }; then exit 1; fi
mark=${SWEEPCOMB_STARTED_MARK#Z:}; touch "${mark//\\//}"
echo "program ran"; exit "$status"
STANDIN
chmod +x "$work/wine"
export SWEEPCOMB_WINE=$work/wine

passed=0 failed=0
# mode, program status, expected status, expected starts, expected retry lines
while read -r mode program want starts lines; do
  export COUNT=$work/count-$mode-$program; rm -f "$COUNT"
  "$runner" "$mode" "$program" >"$work/out" 2>"$work/err"; got=$?
  seen=$(cat "$COUNT"); said=$(grep -c '^wine-run: ' "$work/err")
  if [ "$got" = "$want" ] && [ "$seen" = "$starts" ] && [ "$said" = "$lines" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $mode/$program: status $got (want $want), starts $seen (want $starts), messages $said (want $lines)"
    cat "$work/err"
  fi
done <<'CASES'
first 0 0 1 0
first 3 3 1 0
second 0 0 2 1
second 4 4 2 1
never 0 1 2 2
CASES
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
