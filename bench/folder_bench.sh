#!/usr/bin/env bash
# Duplicate folders: twinnow-scan --folders (layout and content) against rmlint -D on one tree
# of copied folders made from a corpus (bench/make_corpus.py small, say): the folder sets each
# reports and its best time of RUNS, page cache warm.
#
#   bench/folder_bench.sh SCAN CORPUS_DIR [RUNS]
#
# The tree: the corpus (orig), a whole copy of it (one set), a copy without its first group
# (each of its other groups a copy of orig's, but topmost only below the copy), a copy of one
# group with every file renamed (a set with content only) and a copy of one group with a file
# more (never a set; each of its subfolders is).
set -euo pipefail
scan=$1
corpus=$2
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/orig" "$tree/backup" "$tree/partial" "$tree/renamed" "$tree/extra"
cp -r "$corpus" "$tree/orig/c"
cp -r "$corpus" "$tree/backup/c"
cp -r "$corpus" "$tree/partial/c"
groups=("$tree"/orig/c/*/)
first=$(basename "${groups[0]}")
second=$(basename "${groups[1]}")
rm -rf "${tree:?}/partial/c/$first"
cp -r "$tree/orig/c/$first" "$tree/renamed/g"
find "$tree/renamed/g" -type f -exec mv {} {}.renamed \;
cp -r "$tree/orig/c/$second" "$tree/extra/g"
printf 'one file more\n' >"$tree/extra/g/more.txt"

best() {
  local best=""
  for ((i = 0; i < runs; i++)); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [[ -z $best ]] || (($(echo "$t < $best" | bc))); then best=$t; fi
  done
  printf '%.2f' "$best"
}

"$scan" -q --no-cache --no-zero "$tree" >/dev/null  # page cache
printf '%-28s %8s %10s\n' tool "time s" "folder sets"
for match in layout content; do
  t=$(best "$scan" -q --no-cache --no-zero --folders=$match "$tree")
  sets=$("$scan" -q --no-cache --no-zero --folders=$match "$tree" | grep -c '^D' || true)
  printf '%-28s %8s %10s\n' "twinnow-scan --folders=$match" "$t" "$sets"
done
t=$(best "$scan" -q --no-cache --no-zero "$tree")
printf '%-28s %8s %10s\n' "twinnow-scan (files only)" "$t" "-"
if command -v rmlint >/dev/null; then
  # rmlint writes its script and json where it is run: a folder of its own.
  mkdir -p "$work/rmlint"
  t=$(cd "$work/rmlint" && best rmlint -D -o json:"$work/rmlint/out.json" "$tree")
  (cd "$work/rmlint" && rmlint -D -o json:"$work/rmlint/out.json" "$tree" >/dev/null 2>&1 || true)
  sets=$(python3 -c '
import json, sys
entries = json.load(open(sys.argv[1]))
print(sum(1 for e in entries if e.get("type") == "duplicate_dir" and e.get("is_original")))
' "$work/rmlint/out.json")
  printf '%-28s %8s %10s\n' "rmlint -D" "$t" "$sets"
fi
