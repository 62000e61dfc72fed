#!/usr/bin/env bash
# The fuzz suite: builds the libFuzzer targets (preset `fuzz`, clang) and runs
# each one for a bounded time on a copy of its checked-in corpus, all targets
# side by side. A target passes when it ends without a crash, a leak, a
# time-out or a memory limit; the input that broke it is kept in
# build/fuzz/artifacts/ and should become a regression test in
# tests/hardening/. Ends with "N passed, N failed" over the targets.
#
#   SWEEPCOMB_FUZZ_SECONDS  time per target (default 60)
#   SWEEPCOMB_FUZZ_TARGETS  run only these targets (space separated)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
"$root/scripts/install-deps" fuzz || { echo "could not install the fuzz dependencies"; echo "0 passed, 1 failed"; exit 1; }

seconds=${SWEEPCOMB_FUZZ_SECONDS:-60}
build=$root/build/fuzz
if ! { cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)"; }; then
  echo "fuzz: build FAILED"; echo "0 passed, 1 failed"; exit 1
fi

targets=${SWEEPCOMB_FUZZ_TARGETS:-$(cat "$build/fuzz/targets.txt")}
artifacts=$build/artifacts
runs=$(mktemp -d); trap 'rm -rf "$runs"' EXIT
mkdir -p "$artifacts"

for t in $targets; do
  mkdir -p "$runs/$t/corpus"
  [ -d "$root/fuzz/corpus/$t" ] && cp "$root/fuzz/corpus/$t"/* "$runs/$t/corpus/" 2>/dev/null
  # -timeout: one input may take 10 s; -rss_limit_mb also caps single
  # allocations, so an absurd allocation counts as a failure.
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$runs/$t/corpus" >"$runs/$t/log" 2>&1 &
  echo $! >"$runs/$t/pid"
done

passed=0; failed=0
for t in $targets; do
  wait "$(cat "$runs/$t/pid")"; rc=$?
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$runs/$t/log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$runs/$t/log" | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    echo "fuzz $t: ok, ${execs:-?} executions, ${cov:-no coverage line}"
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED (exit $rc), ${execs:-?} executions; input kept as $artifacts/$t-*"
    grep -E 'ERROR|fuzz check failed|SUMMARY|runtime error|Test unit written' "$runs/$t/log" | head -n 20
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
