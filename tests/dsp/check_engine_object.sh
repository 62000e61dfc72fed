#!/bin/sh
# check_engine_object.sh OBJDUMP OBJECT...
# The engine's compiled code calls nothing outside itself (no library
# function, memset and memcpy included), and engine_process with what it
# runs divides nothing: the audio path must not stall or reach into libc.
set -eu
objdump=$1; shift
obj=
for o in "$@"; do case "$o" in */engine.cpp.o|*/engine.cpp.obj) obj=$o ;; esac; done
[ -n "$obj" ] || { echo "no engine object among: $*"; exit 1; }
calls=$("$objdump" -dr "$obj" | grep -E 'R_X86_64_(PLT32|GOTPCRELX?|REX_GOTPCRELX)' || true)
if [ -n "$calls" ]; then echo "engine object calls out:"; echo "$calls"; exit 1; fi
# Functions on the audio path: engine_process and the anonymous helpers it runs.
divs=$("$objdump" -d -C "$obj" | awk '
  /^[0-9a-f]+ <.*>:$/ { audio = ($0 ~ /engine_process|process_fast|process_general|comb_chunk|sweep_/) }
  audio && /\t(v?div|v?sqrt)/ { print }')
if [ -n "$divs" ]; then echo "division on the audio path:"; echo "$divs"; exit 1; fi
echo "engine object: no calls out, no division on the audio path"
