#!/usr/bin/env bash
# The renderer under GNU parallel, as the documentation shows it: one file
# per job, each output the file a single render makes, and a failed file
# counted in parallel's exit code. Exit 77 (skipped) without parallel.
set -uo pipefail
render=$1
command -v parallel >/dev/null || { echo "GNU parallel is not installed (scripts/packages.d/render.txt)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sweepcomb-parallel.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out" "$work/single"
"$render" --quiet --tail 0.1 --sample-rate 44100 -o "$work/in/one.wav" || exit 1
"$render" --quiet --tail 0.2 --mix 0 -o "$work/in/two.wav" || exit 1
printf 'not audio' >"$work/in/broken.wav"

parallel --will-cite -j 2 "$render" --quiet --feedback 60 {} -o "$work/out/{/}" ::: "$work"/in/*.wav
status=$?
failures=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: $2, expected $3"; failures=$((failures + 1)); fi; }
check "parallel's exit code counts the failed file" "$status" 1
check "no output for the failed file" "$(ls -A "$work/out" | tr '\n' ' ')" "one.wav two.wav "
for f in one two; do
    "$render" --quiet --feedback 60 "$work/in/$f.wav" -o "$work/single/$f.wav" || exit 1
    cmp -s "$work/out/$f.wav" "$work/single/$f.wav"
    check "$f.wav under parallel is the single render" "$?" 0
done
[ "$failures" -eq 0 ]
