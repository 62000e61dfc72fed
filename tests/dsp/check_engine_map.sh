#!/bin/sh
# check_engine_map.sh ROOT
# Every name the map at the top of dsp/engine.cpp cites in backticks is
# defined or used somewhere in dsp/ outside the map, so the map cannot name
# a function that was renamed or removed.
set -eu
root=$1
map=$(awk '/^\/\/ The map:/ { on = 1 } on && !/^\/\// { exit } on' "$root/dsp/engine.cpp")
[ -n "$map" ] || { echo "no map in dsp/engine.cpp"; exit 1; }
names=$(printf '%s\n' "$map" | grep -o '`[A-Za-z_][A-Za-z0-9_]*`' | tr -d '`' | sort -u)
rest=$(for f in "$root"/dsp/*.h "$root"/dsp/*.cpp; do
  awk '/^\/\/ The map:/ { on = 1 } on && !/^\/\// { on = 0 } !on' "$f"; done)
missing=
for n in $names; do
  printf '%s\n' "$rest" | grep -qw -- "$n" || missing="$missing $n"
done
if [ -n "$missing" ]; then echo "the engine's map names what dsp/ does not have:$missing"; exit 1; fi
echo "the engine's map: $(echo $names | wc -w) names, all in dsp/"
