#!/bin/sh
# check_lanes8_symbols.sh NM OBJECT...
# The unit built for AVX2 defines one global symbol, its entry point, and
# nothing weak: an inline function it emitted with external linkage (as an
# unoptimised build does) would be AVX2 code that the linker may choose for
# the plain units too.
set -eu
nm=$1; shift
obj=
for o in "$@"; do case "$o" in */engine_lanes8.cpp.o|*/engine_lanes8.cpp.obj) obj=$o ;; esac; done
[ -n "$obj" ] || { echo "no engine_lanes8 object among: $*"; exit 1; }
globals=$("$nm" -g --defined-only "$obj" | awk 'NF >= 3 { print $2, $3 }')
weak=$(printf '%s\n' "$globals" | grep -E '^[WVu] ' || true)
others=$(printf '%s\n' "$globals" | grep -v 'engine_lanes8_run' | grep -v '^$' || true)
count=$(printf '%s\n' "$globals" | grep -c 'engine_lanes8_run' || true)
if [ -n "$weak" ] || [ -n "$others" ] || [ "$count" -ne 1 ]; then
  echo "the AVX2 unit must define engine_lanes8_run alone, nothing weak; it defines:"
  printf '%s\n' "$globals"
  exit 1
fi
echo "the AVX2 unit defines one global symbol, engine_lanes8_run, and nothing weak"
