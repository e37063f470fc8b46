#!/usr/bin/env bash
# Times twinnow-scan (full and --fast) against fdupes, jdupes, rdfind, rmlint and duff on each
# benchmark corpus, measures every tool's peak resident memory, checks that every tool reports
# the same duplicate sets as twinnow-scan's full run, and prints a table: median wall time,
# ratio to the fastest of the other tools, peak memory, and bytes per file above the tool's own
# run over an empty folder. Exit status 1 when any full-mode set differs.
#
# Usage: bench/compare.sh [--scan PATH] [--corpus DIR] [--runs N] [--scale S] [--threads N]
#                         [--pin CPUS] [--cold] [--scaling] [NAME ...]
#   --scan    the twinnow-scan to time (default: build/bin/twinnow-scan in the repository)
#   --corpus  where the corpora live; each one missing is written by make_corpus.py (default
#             /tmp/twinnow-corpus)
#   --runs    timed runs per tool, the median counts (default 5); one untimed warm-up run per
#             corpus fills the page cache first
#   --scale   passed to make_corpus.py when it writes a corpus (default 1)
#   --threads passed to twinnow-scan's full and fast runs (default: none, so the scanner picks:
#             one per core, one where the corpus lies on a disk that reports itself rotational)
#   --pin     every tool runs under `taskset -c CPUS` (e.g. 0,1: two cores)
#   --cold    the page cache is dropped before every timed run (root only), and no warm-up
#   --scaling instead: twinnow-scan's full-mode time with 1, 2, 4 and 8 threads and one per
#             core, and each over the time with one thread (default corpora: the large-file
#             ones, large lastbyte runs firstpage)
#   NAME      the corpora to run (default: small deep large tiny lastbyte runs firstpage; the
#             million-file tree only when named: million)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scan="$here/../build/bin/twinnow-scan"
corpus=/tmp/twinnow-corpus
runs=5
scale=1
names=()
scaling=0
threads=()
pin=()
cold=0
while [ $# -gt 0 ]; do
  case "$1" in
    --scan) scan="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    --threads) threads=(--threads "$2"); shift 2 ;;
    --scaling) scaling=1; shift ;;
    --pin) pin=(taskset -c "$2"); shift 2 ;;
    --cold) cold=1; shift ;;
    -*) echo "usage: $0 [--scan PATH] [--corpus DIR] [--runs N] [--scale S] [--threads N]" \
      "[--pin CPUS] [--cold] [--scaling]" \
      "[NAME ...]" >&2
      exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  if [ $scaling = 1 ]; then
    names=(large lastbyte runs firstpage)
  else
    names=(small deep large tiny lastbyte runs firstpage)
  fi
fi
[ -x "$scan" ] || { echo "no twinnow-scan at $scan (build it, or pass --scan)" >&2; exit 2; }
for tool in fdupes jdupes rdfind rmlint duff python3 bc; do
  command -v "$tool" >/dev/null || {
    echo "missing $tool (scripts/install-deps.sh --bench)" >&2
    exit 2
  }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }
if [ $cold = 1 ] && ! [ -w /proc/sys/vm/drop_caches ]; then
  echo "--cold needs to write /proc/sys/vm/drop_caches (root)" >&2
  exit 2
fi

mkdir -p "$corpus"
for name in "${names[@]}"; do
  if [ ! -d "$corpus/$name" ]; then
    echo "writing the corpus $name to $corpus ..." >&2
    python3 "$here/make_corpus.py" "$corpus" --scale "$scale" "$name"
  fi
done
corpus="$(cd "$corpus" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

# Every run goes through GNU time, which leaves the run's peak resident size (KiB) here.
measured=("${pin[@]}" /usr/bin/time -f %M -o "$work/rss")

# run_tool TOOL DIR OUT: one run of TOOL over DIR, its report in OUT. No tool deletes anything
# with these options.
run_tool() {
  local tool="$1" dir="$2" out="$3"
  case "$tool" in
    twinnow) "${measured[@]}" "$scan" --quiet --no-zero --no-cache "${threads[@]}" "$dir" >"$out" ;;
    twinnow-fast) "${measured[@]}" "$scan" --quiet --no-zero --no-cache --fast "${threads[@]}" "$dir" \
      >"$out" ;;
    threads-*) "${measured[@]}" "$scan" --quiet --no-zero --no-cache --threads "${tool#threads-}" "$dir" \
      >"$out" ;;
    fdupes) "${measured[@]}" fdupes -r -q "$dir" >"$out" ;;
    jdupes) "${measured[@]}" jdupes -r -q "$dir" >"$out" ;;
    rdfind) "${measured[@]}" rdfind -makeresultsfile true -outputname "$out" "$dir" >/dev/null ;;
    # rmlint writes its reports into the current folder.
    rmlint) (cd "$work" && "${measured[@]}" rmlint -o "fdupes:$out" -T df "$dir" >/dev/null \
      2>&1) ;;
    duff) "${measured[@]}" duff -r "$dir" >"$out" 2>/dev/null ;;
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

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_tool TOOL DIR OUT: `runs` runs; sets seconds (median) and peak (largest, KiB).
time_tool() {
  local times=() i start
  peak=0
  for ((i = 0; i < runs; i++)); do
    if [ $cold = 1 ]; then
      sync
      echo 3 >/proc/sys/vm/drop_caches
    fi
    start=$(now)
    run_tool "$1" "$2" "$3"
    times+=("$(echo "$(now) - $start" | bc -l)")
    [ "$(cat "$work/rss")" -gt "$peak" ] && peak=$(cat "$work/rss")
  done
  seconds=$(median "${times[@]}")
}

if [ $scaling = 1 ]; then
  cores=$(nproc)
  printf '%-9s %7s %9s %8s\n' corpus threads seconds "/1 thread"
  for name in "${names[@]}"; do
    run_tool twinnow "$corpus/$name" "$work/warmup"
    for t in 1 2 4 8 "$cores"; do
      time_tool "threads-$t" "$corpus/$name" "$work/scaling.out"
      [ "$t" = 1 ] && one=$seconds
      printf '%-9s %7s %9.3f %8.2f\n' "$name" "$t" "$seconds" "$(echo "$seconds / $one" | bc -l)"
    done
  done
  exit 0
fi

peers=(fdupes jdupes rdfind rmlint duff)
tools=(twinnow twinnow-fast "${peers[@]}")
mismatch=0
line() { printf '%-9s %-13s %9s %8s %9s %7s %6s  %s\n' "$@"; }
line corpus tool seconds "/fastest" "peak MiB" "B/file" sets "same sets as twinnow-scan"
# Every tool over an empty folder: its start-up, and the peak that B/file counts from.
declare -A empty_peaks=() secs=()
for tool in "${tools[@]}"; do
  time_tool "$tool" "$work/empty" "$work/empty.$tool.out"
  secs[$tool]=$seconds
  empty_peaks[$tool]=$peak
done
fastest=$(for p in "${peers[@]}"; do echo "${secs[$p]}"; done | sort -g | head -1)
echo "# empty: an empty folder"
for tool in "${tools[@]}"; do
  line empty "$tool" "$(printf '%.3f' "${secs[$tool]}")" \
    "$(printf '%.2f' "$(echo "${secs[$tool]} / $fastest" | bc -l)")" \
    "$(echo "scale=1; ${empty_peaks[$tool]} / 1024" | bc)" "" "" ""
done
unset secs
for name in "${names[@]}"; do
  dir="$corpus/$name"
  files=$(find "$dir" -type f | wc -l)
  bytes=$(du -sb "$dir" | cut -f1)
  [ $cold = 1 ] || run_tool twinnow "$dir" "$work/warmup"
  declare -A secs=() peaks=()
  for tool in "${tools[@]}"; do
    time_tool "$tool" "$dir" "$work/$name.$tool.out"
    secs[$tool]=$seconds
    peaks[$tool]=$peak
    python3 "$here/dupe_sets.py" "$(format_of "$tool")" "$work/$name.$tool.out" \
      >"$work/$name.$tool.sets"
  done
  fastest=$(for p in "${peers[@]}"; do echo "${secs[$p]}"; done | sort -g | head -1)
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
    line "$name" "$tool" "$(printf '%.3f' "${secs[$tool]}")" \
      "$(printf '%.2f' "$(echo "${secs[$tool]} / $fastest" | bc -l)")" \
      "$(echo "scale=1; ${peaks[$tool]} / 1024" | bc)" \
      "$(( (${peaks[$tool]} - ${empty_peaks[$tool]}) * 1024 / (files > 0 ? files : 1) ))" \
      "$sets" "$same"
  done
  unset secs peaks
done
exit $mismatch
