#!/usr/bin/env bash
# Times twinnow-scan on the hard-link farm (make_corpus.py hardlinks: every file has a second
# name, a tenth are real copies, links beside) against the other tools at their defaults, with
# jdupes given -H so that, as in twinnow-scan, the names of one file count as duplicates; and
# counts the scanner's opens (strace) against the tree's files (inodes) and folders.
#
# Usage: bench/hardlink_bench.sh [--scan PATH] [--base PATH] [--runs N] [--corpus DIR]
#   --scan    the twinnow-scan to time (default: build/bin/twinnow-scan in the repository)
#   --base    another build timed in the same rounds, for a before-and-after
#   --runs    rounds (default 7): each round runs every tool once, in turn; medians count
#   --corpus  where the corpus lives (default /tmp/twinnow-corpus; written when missing)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scan="$here/../build/bin/twinnow-scan"
base=
runs=7
corpus=/tmp/twinnow-corpus
while [ $# -gt 0 ]; do
  case "$1" in
    --scan) scan="$2"; shift 2 ;;
    --base) base="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    *) echo "usage: $0 [--scan PATH] [--base PATH] [--runs N] [--corpus DIR]" >&2; exit 2 ;;
  esac
done
for tool in fdupes jdupes rdfind duff strace bc; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh --bench)" >&2; exit 2; }
done
dir="$corpus/hardlinks"
[ -d "$dir" ] || python3 "$here/make_corpus.py" "$corpus" hardlinks
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

declare -A command=(
  [twinnow]="$scan --quiet --no-zero --no-cache"
  [twinnow-omit]="$scan --quiet --no-zero --no-cache --omit-hardlinks"
  [jdupes-H]="jdupes -r -q -H"
  [fdupes]="fdupes -r -q"
  [rdfind]="rdfind -makeresultsfile true -outputname $work/rdfind.txt"
  [duff]="duff -r"
)
tools=(twinnow twinnow-omit)
if [ -n "$base" ]; then
  command[base]="$base --quiet --no-zero --no-cache"
  command[base-omit]="$base --quiet --no-zero --no-cache --omit-hardlinks"
  tools+=(base base-omit)
fi
peers=(jdupes-H fdupes rdfind duff)
tools+=("${peers[@]}")

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times=()
for tool in "${tools[@]}"; do ${command[$tool]} "$dir" >/dev/null 2>&1 || true; done
for ((i = 0; i < runs; i++)); do
  for tool in "${tools[@]}"; do
    start=$(now)
    ${command[$tool]} "$dir" >/dev/null 2>&1 || true
    times[$tool]+=" $(echo "$(now) - $start" | bc -l)"
  done
done
declare -A med=()
for tool in "${tools[@]}"; do med[$tool]=$(median ${times[$tool]}); done
fastest=$(for p in "${peers[@]}"; do echo "${med[$p]}"; done | sort -g | head -1)
printf '%-13s %9s %9s\n' tool seconds /fastest
for tool in "${tools[@]}"; do
  printf '%-13s %9.3f %9.2f\n' "$tool" "${med[$tool]}" "$(echo "${med[$tool]} / $fastest" | bc -l)"
done

# Opens: those of a run over an empty folder are the program's own (libraries, the MD5 module).
opens() {
  strace -f -c -e trace=openat,open -o "$work/strace" "$scan" --quiet --no-zero --no-cache "$1" \
    >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' "$work/strace"
}
inodes=$(find "$dir" -type f -printf '%D:%i\n' | sort -u | wc -l)
folders=$(find "$dir" -type d | wc -l)
own=$(opens "$work/empty")
all=$(opens "$dir")
echo "opens: $all ($own of them the program's own), inodes + folders: $((inodes + folders))" \
  "($inodes + $folders)"
