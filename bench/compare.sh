#!/usr/bin/env bash
# Times twinnow-scan (full and --fast) against fdupes, jdupes, rdfind, rmlint and duff on each
# benchmark corpus, checks that every tool reports the same duplicate sets as twinnow-scan's full
# run, and prints a table of times and ratios. Exit status 1 when any full-mode set differs.
#
# Usage: bench/compare.sh [--scan PATH] [--corpus DIR] [--runs N] [--scale S]
#   --scan    the twinnow-scan to time (default: build/bin/twinnow-scan in the repository)
#   --corpus  where the corpora live; written by make_corpus.py when missing (default
#             /tmp/twinnow-corpus)
#   --runs    timed runs per tool, the best one counts (default 3); one untimed warm-up run
#             per corpus fills the page cache first
#   --scale   passed to make_corpus.py when it writes the corpora (default 1)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scan="$here/../build/bin/twinnow-scan"
corpus=/tmp/twinnow-corpus
runs=3
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --scan) scan="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    *) echo "usage: $0 [--scan PATH] [--corpus DIR] [--runs N] [--scale S]" >&2; exit 2 ;;
  esac
done
[ -x "$scan" ] || { echo "no twinnow-scan at $scan (build it, or pass --scan)" >&2; exit 2; }
for tool in fdupes jdupes rdfind rmlint duff python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

if [ ! -d "$corpus/small" ] || [ ! -d "$corpus/deep" ] || [ ! -d "$corpus/large" ]; then
  echo "writing the corpora to $corpus ..." >&2
  python3 "$here/make_corpus.py" "$corpus" --scale "$scale"
fi
corpus="$(cd "$corpus" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run_tool TOOL DIR OUT: one run of TOOL over DIR, its report in OUT.
run_tool() {
  local tool="$1" dir="$2" out="$3"
  case "$tool" in
    twinnow) "$scan" --quiet --no-zero "$dir" >"$out" ;;
    twinnow-fast) "$scan" --quiet --no-zero --fast "$dir" >"$out" ;;
    fdupes) fdupes -r -q "$dir" >"$out" ;;
    jdupes) jdupes -r -q "$dir" >"$out" ;;
    rdfind) rdfind -makeresultsfile true -outputname "$out" "$dir" >/dev/null ;;
    rmlint) (cd "$work" && rmlint -o "fdupes:$out" -T df "$dir" >/dev/null 2>&1) ;;
    duff) duff -r "$dir" >"$out" 2>/dev/null ;;
  esac
}

format_of() {
  case "$1" in
    twinnow*) echo twinnow ;;
    fdupes | jdupes | rmlint) echo blank ;;
    *) echo "$1" ;;
  esac
}

now() { date +%s.%N; }

tools=(twinnow twinnow-fast fdupes jdupes rdfind rmlint duff)
mismatch=0
printf '%-7s %-13s %9s %7s %6s  %s\n' corpus tool seconds ratio sets "same sets as twinnow-scan"
for name in small deep large; do
  dir="$corpus/$name"
  files=$(find "$dir" -type f | wc -l)
  bytes=$(du -sb "$dir" | cut -f1)
  run_tool twinnow "$dir" "$work/warmup"
  declare -A best=()
  for tool in "${tools[@]}"; do
    for ((i = 0; i < runs; i++)); do
      start=$(now)
      run_tool "$tool" "$dir" "$work/$name.$tool.out"
      t=$(echo "$(now) - $start" | bc -l)
      if [ -z "${best[$tool]:-}" ] || [ "$(echo "$t < ${best[$tool]}" | bc -l)" = 1 ]; then
        best[$tool]=$t
      fi
    done
    python3 "$here/dupe_sets.py" "$(format_of "$tool")" "$work/$name.$tool.out" \
      >"$work/$name.$tool.sets"
  done
  echo "# $name: $files files, $((bytes / 1024 / 1024)) MiB"
  for tool in "${tools[@]}"; do
    sets=$(wc -l <"$work/$name.$tool.sets")
    if cmp -s "$work/$name.twinnow.sets" "$work/$name.$tool.sets"; then
      same=yes
    elif [ "$tool" = twinnow-fast ]; then
      same="no (fast mode looks at head and tail only)"
    else
      same=NO
      mismatch=1
      diff "$work/$name.twinnow.sets" "$work/$name.$tool.sets" | head -5 >&2 || true
    fi
    ratio=$(echo "${best[$tool]} / ${best[twinnow]}" | bc -l)
    printf '%-7s %-13s %9.3f %7.2f %6d  %s\n' "$name" "$tool" "${best[$tool]}" "$ratio" "$sets" \
      "$same"
  done
  unset best
done
exit $mismatch
