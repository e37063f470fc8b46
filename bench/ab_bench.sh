#!/usr/bin/env bash
# Times two builds of twinnow-scan on each tree given, their runs interleaved (one of each in
# turn, `--runs` rounds, warm, default threads, --no-cache), so that a busy machine slows both
# alike. Prints per tree each build's median and slowest run and the new median over the old.
#
# Usage: bench/ab_bench.sh [--runs N] OLD_SCAN NEW_SCAN DIR...
set -euo pipefail

runs=7
if [ "${1:-}" = --runs ]; then
  runs=$2
  shift 2
fi
[ $# -ge 3 ] || { echo "usage: $0 [--runs N] OLD_SCAN NEW_SCAN DIR..." >&2; exit 2; }
old=$1
new=$2
shift 2

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

printf '%-14s %9s %9s %9s %9s %9s\n' tree old new 'old max' 'new max' new/old
for dir in "$@"; do
  "$old" --quiet --no-zero --no-cache "$dir" >/dev/null
  "$new" --quiet --no-zero --no-cache "$dir" >/dev/null
  a=()
  b=()
  for ((r = 0; r < runs; r++)); do
    start=$(now)
    "$old" --quiet --no-zero --no-cache "$dir" >/dev/null
    a+=("$(echo "$(now) - $start" | bc -l)")
    start=$(now)
    "$new" --quiet --no-zero --no-cache "$dir" >/dev/null
    b+=("$(echo "$(now) - $start" | bc -l)")
  done
  ma=$(median "${a[@]}")
  mb=$(median "${b[@]}")
  printf '%-14s %9.3f %9.3f %9.3f %9.3f %9.2f\n' "$(basename "$dir")" "$ma" "$mb" \
    "$(largest "${a[@]}")" "$(largest "${b[@]}")" "$(echo "$mb / $ma" | bc -l)"
done
