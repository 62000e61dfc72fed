#!/bin/sh
# check_stereo_object.sh OBJDUMP OBJECT...
# The stereo engine's block calls nothing but the engine's own operations
# (no library function, memcpy included) and divides nothing: it is on the
# audio path.
set -eu
objdump=$1; shift
obj=
for o in "$@"; do case "$o" in */stereo_engine_process.cpp.o|*/stereo_engine_process.cpp.obj) obj=$o ;; esac; done
[ -n "$obj" ] || { echo "no stereo engine object among: $*"; exit 1; }
calls=$("$objdump" -dr "$obj" |
  grep -E 'R_X86_64_(PLT32|GOTPCRELX?|REX_GOTPCRELX)|R_AARCH64_(CALL26|JUMP26|ADR_GOT_PAGE|LD64_GOT_LO12_NC)' |
  grep -vE '_Z[0-9]+(engine_process_seen_finite|engine_block_finite|stereo_engine_reset)' || true)
if [ -n "$calls" ]; then echo "stereo engine object calls out:"; echo "$calls"; exit 1; fi
divs=$("$objdump" -d "$obj" | grep -E '\s(v?div|v?sqrt|fdiv|fsqrt|sdiv|udiv)[a-z0-9]*\s' || true)
if [ -n "$divs" ]; then echo "division on the audio path:"; echo "$divs"; exit 1; fi
echo "stereo engine object: calls only the engine, divides nothing"
