#!/usr/bin/env bash
# The module's dynamic symbol table must hold exactly the exports that the
# version script names, and no unique symbol.
set -euo pipefail
module=$1 map=$2 nm=${3:-nm}
want=$(sed -n '/global:/,/local:/p' "$map" | grep -oE '^[[:space:]]+[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;\t' | sort)
have=$("$nm" -D --defined-only "$module" | awk '{print $3}' | sort)
if [ "$want" != "$have" ]; then
  echo "exports differ from $map"; diff <(echo "$want") <(echo "$have") || true; exit 1
fi
# A unique symbol (type u) would keep the module loaded after dlclose.
unique=$("$nm" -D "$module" | awk '$2 == "u"')
if [ -n "$unique" ]; then echo "unique symbols:"; echo "$unique"; exit 1; fi
# Libraries it needs: the C, math, C++ and GCC runtimes and the loader
# (and the sanitizer runtimes in sanitizer builds).
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
others=$(echo "$needed" | grep -vE '^(libc|libm|libstdc\+\+|libgcc_s|ld-linux.*|lib(a|ub|t)san)\.so' || true)
if [ -n "$others" ]; then echo "needs more than the runtimes: $others"; exit 1; fi
echo "exports: $(echo $have)"
echo "needs: $(echo $needed)"
