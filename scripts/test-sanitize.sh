#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer, together
# with the libFuzzer targets, into one folder (TWINNOW_SANITIZE_BUILD, default build-asan/);
# runs the whole test suite there with leak checking, then each fuzz target for a bounded time
# (TWINNOW_FUZZ_SECONDS each, default 20) from its seeds in fuzz/corpus/. Any report, leak or
# fuzz finding fails the stage; a finding's input is kept in the build folder's fuzz-findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TWINNOW_SANITIZE_BUILD:-$root/build-asan}
seconds=${TWINNOW_FUZZ_SECONDS:-20}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINNOW_FUZZ=ON -DTWINNOW_WERROR=ON \
  -DTWINNOW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j"$jobs")

findings="$build/fuzz-findings"
rm -rf "$findings" "$build/fuzz-corpus"
mkdir -p "$findings"
failed=0
# Every target has its seed folder, so the folders name the targets (and a stale binary of a
# target that is gone does not run).
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/bin/$name"
  if [ ! -x "$target" ]; then
    echo "FAILED: fuzz target $name was not built" >&2
    failed=1
    continue
  fi
  # New inputs go to the build folder; the seeds in the repository stay as they are.
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  log="$build/fuzz-$name.log"
  dict=()
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  if "$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "$log" | tail -1), no finding"
  else
    echo "FAILED: fuzz target $name (see $log)" >&2
    tail -40 "$log" >&2
    failed=1
  fi
done
exit "$failed"
