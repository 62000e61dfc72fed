#!/bin/sh
# check_engine_object.sh OBJDUMP OBJECT...
# The engine's compiled code calls nothing outside itself (no library
# function, memset and memcpy included), and engine_process with what it
# runs divides nothing: the audio path must not stall or reach into libc.
# No object of the module's code holds a fused multiply-add: contraction
# would change the bits (GCC contracts by default on AArch64).
set -eu
objdump=$1; shift
obj=
for o in "$@"; do case "$o" in */engine.cpp.o|*/engine.cpp.obj) obj=$o ;; esac; done
[ -n "$obj" ] || { echo "no engine object among: $*"; exit 1; }
# Calls and references through the PLT or the GOT, on either instruction set.
calls=$("$objdump" -dr "$obj" |
  grep -E 'R_X86_64_(PLT32|GOTPCRELX?|REX_GOTPCRELX)|R_AARCH64_(CALL26|JUMP26|ADR_GOT_PAGE|LD64_GOT_LO12_NC)' || true)
if [ -n "$calls" ]; then echo "engine object calls out:"; echo "$calls"; exit 1; fi
# Functions on the audio path: engine_process and the anonymous helpers it runs.
divs=$("$objdump" -d -C "$obj" | awk '
  /^[0-9a-f]+ <.*>:$/ { audio = ($0 ~ /engine_process|run_block|process_|comb_|sweep_|delay_|targets_/) }
  audio && /\t(v?div|v?sqrt|fdiv|fsqrt|sdiv|udiv|frecpe|frsqrte)/ { print }')
if [ -n "$divs" ]; then echo "division on the audio path:"; echo "$divs"; exit 1; fi
fused=$(for o in "$@"; do "$objdump" -d "$o"; done |
  grep -E '\s(v?fn?m(add|sub)[0-9a-z]*|fml[as])\s' || true)
if [ -n "$fused" ]; then echo "fused multiply-add in the module's code:"; echo "$fused" | head -n 20; exit 1; fi
echo "engine object: no calls out, no division on the audio path; no fused multiply-add in $# objects"
