#!/usr/bin/env bash
# The module's dynamic symbol table must hold exactly the exports that the
# version script names, and the module must need nothing but the C and C++
# runtimes and the loader.
set -euo pipefail
module=$1 map=$2
want=$(sed -n '/global:/,/local:/p' "$map" | grep -oE '^[[:space:]]+[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;\t' | sort)
have=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
if [ "$want" != "$have" ]; then
  echo "exports differ from $map"; diff <(echo "$want") <(echo "$have") || true; exit 1
fi
# Libraries it needs: the C, math, C++ and GCC runtimes and the loader
# (and the sanitizer runtimes in sanitizer builds).
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
others=$(echo "$needed" | grep -vE '^(libc|libm|libstdc\+\+|libgcc_s|ld-linux.*|lib(a|ub|t)san)\.so' || true)
if [ -n "$others" ]; then echo "needs more than the runtimes: $others"; exit 1; fi
echo "exports: $(echo $have)"
echo "needs: $(echo $needed)"
