#!/usr/bin/env bash
# The hash cache's figures on the trees given, warm: the median wall time of RUNS runs each with
# --no-cache, with an empty store (made anew before each run) and with the store the first runs
# left (the second run over an unchanged tree), then what the store holds. With one DIR and
# walk_bench beside SCAN, also the walk alone (walk_bench, its fastest thread count, median).
#
#   bench/cache_bench.sh SCAN RUNS DIR ...
#
# Files changed in the last few seconds are not remembered: give trees written a while ago.
set -euo pipefail
scan=$1
runs=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store=$work/hashes.sqlite

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

nocache=$(for _ in $(seq "$runs"); do seconds "$scan" -q --no-zero --no-cache "$@"; done | median)
first=$(for _ in $(seq "$runs"); do
  rm -f "$store" "$store-wal" "$store-shm"
  seconds "$scan" -q --no-zero --cache="$store" "$@"
done | median)
second=$(for _ in $(seq "$runs"); do seconds "$scan" -q --no-zero --cache="$store" "$@"; done |
  median)
echo "no-cache $nocache s, first $first s, second $second s"
"$scan" --cache="$store" --cache-stats
walk=$(dirname "$scan")/walk_bench
if [[ $# -eq 1 && -x $walk ]]; then
  TWINNOW_BENCH_TREE=$1 "$walk" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ { ms = $2; if (best == "" || ms < best) best = ms } END { print "walk alone " best " ms" }'
fi
