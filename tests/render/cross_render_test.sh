#!/usr/bin/env bash
# A cross-built renderer, run under its emulator, against the x86-64 Linux
# renderer of the same tree: the emulator finds every shared library it
# needs, and from one generated input (24-bit stereo FLAC, read through the
# target's own libsndfile) both write the same bytes: a float WAV (the
# renderer's own writer), a 24-bit AIFF (libsndfile's writer, after the
# renderer's rounding) and the preset of the settings.
#
#   cross_render_test.sh NATIVE_RENDERER CROSS_RENDERER EMULATOR...
set -uo pipefail
native=$1 cross=$2
shift 2
emulator=("$@")
[ -x "$native" ] || { echo "no x86-64 renderer at $native: build the release preset first"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=1; }

# The loader's own list of what it loads (qemu hands -E to the program, not
# to itself): a missing arm64 package shows here as "not found".
libs=$("${emulator[@]}" -E LD_TRACE_LOADED_OBJECTS=1 "$cross" 2>&1)
rc=$?
if [ "$rc" -ne 0 ] || grep -q 'not found' <<<"$libs" || ! grep -q 'libsndfile\.so\.1 => /' <<<"$libs"; then
  fail "the emulator does not find the renderer's shared libraries (exit $rc; is libsndfile1:arm64 installed?):"
  echo "$libs"
  exit 1
fi

"$native" --quiet --channels 2 --sample-rate 44100 --rate 4 --feedback 50 -o "$tmp/in.flac" ||
  { echo "FAILED: the x86-64 renderer did not write the input"; exit 1; }
settings=(--automate "rate=0:0.05,4:9" --amount 85 --feedback -70 --spread 90 --mix 70 --block 100)
for side in native cross; do
  run=("$native")
  [ "$side" = cross ] && run=("${emulator[@]}" "$cross")
  "${run[@]}" --quiet "$tmp/in.flac" -o "$tmp/$side.wav" --save-preset "$tmp/$side.vstpreset" "${settings[@]}" ||
    fail "the $side renderer's float render"
  "${run[@]}" --quiet "$tmp/in.flac" -o "$tmp/$side.aiff" --format aiff-24 --tail 0.3 "${settings[@]}" ||
    fail "the $side renderer's 24-bit render"
done
for f in wav aiff vstpreset; do
  cmp "$tmp/native.$f" "$tmp/cross.$f" || fail "the .$f files differ"
done
[ "$failed" -eq 0 ] && echo "the cross-built renderer writes the x86-64 renderer's bytes"
exit "$failed"
