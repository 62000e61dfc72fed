#!/bin/sh
# check_engine_object.sh OBJDUMP OBJECT...
# The engine's units on the audio path (engine.cpp, engine_lanes.cpp,
# engine_lanes8.cpp, engine_short.cpp, engine_block.cpp) call nothing outside themselves (no
# library function, memset and memcpy included), and what runs on the audio
# thread divides nothing but the memory fill of engine_reset, which runs
# there only after a non-finite block (dh_comb_clear's x0 / (1 - fb)): the
# audio path must not stall or reach into libc. No object of the module's
# code holds a fused multiply-add: contraction would change the bits (GCC
# contracts by default on AArch64).
set -eu
objdump=$1; shift
units=
for o in "$@"; do
  case "$o" in
    */engine.cpp.o|*/engine.cpp.obj|*/engine_lanes.cpp.o|*/engine_lanes.cpp.obj) units="$units $o" ;;
    */engine_short.cpp.o|*/engine_short.cpp.obj) units="$units $o" ;;
    */engine_lanes8.cpp.o|*/engine_lanes8.cpp.obj|*/engine_block.cpp.o|*/engine_block.cpp.obj) units="$units $o" ;;
  esac
done
[ -n "$units" ] || { echo "no engine units among: $*"; exit 1; }
# The functions the units define for each other: the only calls allowed;
# and on Windows the compiler's stack probe (___chkstk_ms, from libgcc, linked
# in), which touches each page of a frame over 4 KB in order, as Windows
# commits a thread's stack pages one guard page at a time. It makes no
# system call: a page not yet committed faults once, as a first touch of
# the stack does on Linux.
own='engine_(lanes[148]_run|short_run|process_seen_finite|reset|block_finite|cpu_has_avx2)|___chkstk_ms'
for o in $units; do
  # Calls and references through the PLT or the GOT, on either instruction set.
  calls=$("$objdump" -dr "$o" |
    grep -E 'R_X86_64_(PLT32|GOTPCRELX?|REX_GOTPCRELX)|R_AARCH64_(CALL26|JUMP26|ADR_GOT_PAGE|LD64_GOT_LO12_NC)|IMAGE_REL_AMD64_REL32' |
    grep -vE "$own|\\.(text|rdata|rodata|data|bss)|\\.LC[0-9]|\\.refptr" || true)
  # A cross-build's PE objects name every call by REL32; keep those to functions.
  calls=$(printf '%s\n' "$calls" | grep -vE 'IMAGE_REL_AMD64_REL32\s+\.' | grep -v '^$' || true)
  if [ -n "$calls" ]; then echo "$o calls out:"; echo "$calls"; exit 1; fi
done
# Functions on the audio thread: engine_process and all it runs, the
# parameter writes and the block rules; engine_reset may divide once.
divs=$(for o in $units; do "$objdump" -d -C "$o"; done | awk '
  /^[0-9a-f]+ <.*>:$/ {
    fn = $0
    audio = (fn ~ /engine_(process|set_parameter|reset|block_finite|lanes[148]_run|short_run)|run_block|short_|run_lanes|lanes_|comb_|sweep_|smooth_|delay_|gains_|targets_|target_|sin_unit|copy_cells/) && fn !~ /engine_(init|set_sample_rate|mem_|accept)/
    reset = (fn ~ /<engine_reset/)
  }
  audio && /\t(v?div|v?sqrt|fdiv|fsqrt|sdiv|udiv|frecpe|frsqrte)/ {
    if (reset) { resets++; if (resets > 1) print fn ": " $0 } else print fn ": " $0
  }')
if [ -n "$divs" ]; then echo "division on the audio path:"; echo "$divs"; exit 1; fi
# GCC for Windows keeps the stack 16-byte aligned yet spills 32-byte vectors
# with aligned moves; the AVX2 unit is assembled to make every one unaligned.
for o in $units; do
  case "$o" in
    *engine_lanes8.cpp.obj)
      aligned=$("$objdump" -d "$o" | grep -E 'vmova(ps|pd)|vmovdqa' || true)
      if [ -n "$aligned" ]; then echo "aligned vector moves in $o:"; echo "$aligned" | head -n 5; exit 1; fi ;;
  esac
done
fused=$(for o in "$@"; do "$objdump" -d "$o"; done |
  grep -E '\s(v?fn?m(add|sub)[0-9a-z]*|fml[as])\s' || true)
if [ -n "$fused" ]; then echo "fused multiply-add in the module's code:"; echo "$fused" | head -n 20; exit 1; fi
echo "engine units ($(echo $units | wc -w)): no calls out, no division on the audio path but engine_reset's fill;" \
  "no fused multiply-add in $# objects"
