#!/bin/sh
# check_fast_math_refused.sh CXX SOURCE_ROOT
# Compiling the DSP with fast math must fail, with the DSP's own message:
# fast math reorders and contracts float operations, which changes the bits.
set -u
out=$("$1" -std=c++20 -ffast-math -fsyntax-only -I"$2" -x c++ "$2/dsp/engine.h" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then echo "the DSP compiled with fast math"; exit 1; fi
case "$out" in
  *"bit-exact IEEE single precision"*) echo "fast math refused"; exit 0 ;;
  *) echo "fast math failed for another reason:"; echo "$out"; exit 1 ;;
esac
