#!/usr/bin/env bash
# Times twinnow-scan at its default thread count against fixed counts on each tree given, the
# runs of all counts interleaved (one of each in turn, `--runs` rounds), so that a busy machine
# slows every count alike. Prints per count the median and the slowest run, and per tree the
# default's median over the best median of the fixed counts and its slowest run over its
# median.
#
# Usage: bench/threads_bench.sh [--scan PATH] [--runs N] [--counts "2 4 8"] [--pin CPUS] DIR...
#   --scan    the twinnow-scan to time (default: build/bin/twinnow-scan in the repository)
#   --runs    rounds (default 7); one untimed run per tree fills the page cache first
#   --counts  the fixed counts to compare with (default "2 4 8")
#   --pin     every run under `taskset -c CPUS`
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scan="$here/../build/bin/twinnow-scan"
runs=7
counts="2 4 8"
pin=()
dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scan) scan="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --counts) counts="$2"; shift 2 ;;
    --pin) pin=(taskset -c "$2"); shift 2 ;;
    -*) echo "usage: $0 [--scan PATH] [--runs N] [--counts \"2 4 8\"] [--pin CPUS] DIR..." >&2
      exit 2 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
[ ${#dirs[@]} -gt 0 ] || { echo "usage: $0 [options] DIR..." >&2; exit 2; }
[ -x "$scan" ] || { echo "no twinnow-scan at $scan (build it, or pass --scan)" >&2; exit 2; }

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }

printf '%-28s %8s %9s %9s\n' tree threads median slowest
for dir in "${dirs[@]}"; do
  "${pin[@]}" "$scan" --quiet --no-zero --no-cache "$dir" >/dev/null
  declare -A times=()
  for ((r = 0; r < runs; r++)); do
    for c in default $counts; do
      option=()
      [ "$c" = default ] || option=(--threads "$c")
      start=$(now)
      "${pin[@]}" "$scan" --quiet --no-zero --no-cache "${option[@]}" "$dir" >/dev/null
      times[$c]="${times[$c]:-} $(echo "$(now) - $start" | bc -l)"
    done
  done
  best=""
  for c in default $counts; do
    # shellcheck disable=SC2086
    m=$(median ${times[$c]})
    # shellcheck disable=SC2086
    s=$(largest ${times[$c]})
    printf '%-28s %8s %9.3f %9.3f\n' "$(basename "$dir")" "$c" "$m" "$s"
    if [ "$c" = default ]; then
      dm=$m
      ds=$s
    elif [ -z "$best" ] || [ "$(echo "$m < $best" | bc -l)" = 1 ]; then
      best=$m
    fi
  done
  printf '%-28s default / best fixed %.2f, slowest / median %.2f\n' "$(basename "$dir")" \
    "$(echo "$dm / $best" | bc -l)" "$(echo "$ds / $dm" | bc -l)"
  unset times
done
