#!/usr/bin/env bash
# The time of twinnow-scan's actions against the listing alone, on copies of bench corpora:
#   bench/act_bench.sh [--scan PATH] [--runs N] CORPUS_DIR...
# For each corpus and each of --act=delete and --act=hardlink: the median of N runs, each on a
# fresh copy of the corpus (made before the clock starts, page cache warm), the listing run's
# median on the same copy, and the time to read each duplicate and its kept copy once (cat of
# each pair the listing names, warm). The target: act <= 1.5 x listing + reading.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scan="$root/build/bin/twinnow-scan"
runs=3
while [[ $# -gt 0 ]]; do
  case $1 in
    --scan) scan=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
work=$(mktemp -d /tmp/twinnow-act-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

seconds() {  # command...: wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}' 
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '| corpus | action | listing | reading | act | act / (1.5 x listing + reading) |\n'
printf '|---|---|---|---|---|---|\n'
for corpus in "$@"; do
  name=$(basename "$corpus")
  rm -rf "$work/tree"
  cp -a "$corpus" "$work/tree"
  listing=$(for _ in $(seq "$runs"); do seconds "$scan" -q --no-zero --no-cache "$work/tree"; done | median)
  "$scan" -q --no-zero --no-cache -0 "$work/tree" >"$work/lines"
  # Each duplicate (" " line) and its kept copy (the ">" line before it), once a pair.
  tr '\0' '\n' <"$work/lines" |
    awk '/^>/ {keep = substr($0, 2)} /^ / {print substr($0, 2); print keep}' >"$work/files"
  reading=$(for _ in $(seq "$runs"); do seconds sh -c "tr '\\n' '\\0' <'$work/files' | xargs -0 cat"; done | median)
  for action in delete hardlink; do
    times=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/tree"
      cp -a "$corpus" "$work/tree"
      cat "$work/tree"/* >/dev/null 2>&1 || true
      "$scan" -q --no-zero --no-cache "$work/tree" >/dev/null  # warm, as the listing runs were
      times+=("$(seconds "$scan" -q --no-zero --no-cache --act="$action" "$work/tree")")
    done
    act=$(printf '%s\n' "${times[@]}" | median)
    ratio=$(awk -v a="$act" -v l="$listing" -v r="$reading" 'BEGIN {print a / (1.5 * l + r)}')
    printf '| %s | %s | %.3f s | %.3f s | %.3f s | %.2f |\n' "$name" "$action" "$listing" \
      "$reading" "$act" "$ratio"
  done
done
