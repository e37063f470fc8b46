#!/usr/bin/env bash
# Runs twinnow-scan's size, depth and file-system filters, -r and --act=symlink next to the
# options of fdupes, jdupes, rdfind and rmlint that do the same, on one small tree, and prints a
# table: which tool has such an option, the command, and whether it gives the same duplicate
# sets as twinnow-scan (bench/dupe_sets.py's canonical form). As root a memory file system is
# mounted inside the tree, so that -x has something to leave out; else those rows are skipped.
#
#   bench/filter_peers.sh [SCAN]
#
# SCAN is the twinnow-scan to run (default: build/bin/twinnow-scan in the repository). A tool
# that is not installed is reported as missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scan=${1:-$here/../build/bin/twinnow-scan}
sets="$here/dupe_sets.py"
work=$(mktemp -d)
mounted=""
cleanup() {
  [[ -n $mounted ]] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Sizes on both sides of 1 KiB, copies one, two and three folders down, and (as root) copies on
# another file system.
make_tree() {
  local t=$1
  mkdir -p "$t/a/s/t" "$t/b/sub/deep" "$t/m"
  if ((EUID == 0)) && mount -t tmpfs none "$t/m" 2>/dev/null; then mounted=$t/m; fi
  printf 'hello\n' >"$t/a/small1"
  printf 'hello\n' >"$t/b/small2"
  printf 'hello\n' >"$t/a/s/t/small3"
  for n in 1023 1024 1025; do
    head -c "$n" /dev/zero | tr '\0' "$((n % 10))" >"$t/a/k$n"
    cp "$t/a/k$n" "$t/b/k$n"
  done
  head -c 5000 /dev/urandom >"$t/a/big1"
  cp "$t/a/big1" "$t/b/sub/deep/big2"
  cp "$t/a/big1" "$t/m/big3"
  cp "$t/a/small1" "$t/m/small4"
}
tree=$work/tree
make_tree "$tree"

canon() {  # FORMAT FILE
  python3 "$sets" "$1" "$2"
}

row() {  # OPTION TOOL "COMMAND" FORMAT OUTPUT-FILE (of the tool) WANT-FILE
  local option=$1 tool=$2 command=$3 format=$4 output=$5 want=$6 same
  if cmp -s <(canon "$format" "$output") "$want"; then same=yes; else same=no; fi
  printf '| %s | %s | `%s` | %s |\n' "$option" "$tool" "$command" "$same"
}
none() {  # OPTION TOOL
  printf '| %s | %s | (no such option) | |\n' "$1" "$2"
}
have() { command -v "$1" >/dev/null; }

echo "| twinnow-scan option | tool | command | same sets |"
echo "|---|---|---|---|"
t=$tree
# One case a line: OPTION|twinnow args|fdupes args|jdupes args|rdfind args|rmlint args ("-": none).
cases=(
  "--min-size=1K|--min-size=1K|-r --minsize=1024|-r -X size+=:1K|-minsize 1024|-s 1024"
  "--max-size=1K|--max-size=1K|-r --maxsize=1024|-r -X size-=:1K|-maxsize 1025|-s 1-1024"
  "--max-depth=0|--max-depth=0|(no -r)|(no -r)|-|-d 1"
  "--max-depth=1|--max-depth=1|-|-|-|-d 2"
  "-r|-r|-r|-r|(always)|(always)"
)
if [[ -n $mounted ]]; then
  cases+=("-x|-x|-|-r -1|-|-x")
else
  echo "| -x | | (skipped: needs root to mount a file system in the tree) | |" >&2
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r option ours fd jd rd rl <<<"$entry"
  read -r -a ourArgs <<<"$ours"
  "$scan" -q --no-zero --no-cache "${ourArgs[@]}" "$t" >"$work/ours" 2>/dev/null
  canon twinnow "$work/ours" >"$work/want"
  row "$option" twinnow-scan "twinnow-scan $ours T" twinnow "$work/ours" "$work/want"
  # fdupes and jdupes recurse only with -r: without, they list the folder's own files.
  for tool in fdupes jdupes; do
    args=$fd
    [[ $tool == jdupes ]] && args=$jd
    if ! have $tool; then
      echo "| $option | $tool | (not installed) | |"
    elif [[ $args == - ]]; then
      none "$option" $tool
    else
      shown=$args
      [[ $args == "(no -r)" ]] && args="" && shown="(no -r)"
      read -r -a argv <<<"$args"
      $tool -q "${argv[@]}" "$t" >"$work/$tool" 2>/dev/null || true
      row "$option" $tool "$tool $shown T" blank "$work/$tool" "$work/want"
    fi
  done
  if ! have rdfind; then
    echo "| $option | rdfind | (not installed) | |"
  elif [[ $rd == - ]]; then
    none "$option" rdfind
  else
    args=$rd
    [[ $args == "(always)" ]] && args=""
    read -r -a argv <<<"$args"
    (cd "$work" && rdfind -outputname rdfind.txt "${argv[@]}" "$t" >/dev/null 2>&1) || true
    row "$option" rdfind "rdfind ${args:-(recursive always)} T" rdfind "$work/rdfind.txt" \
      "$work/want"
  fi
  if ! have rmlint; then
    echo "| $option | rmlint | (not installed) | |"
  elif [[ $rl == - ]]; then
    none "$option" rmlint
  else
    args=$rl
    [[ $args == "(always)" ]] && args=""
    read -r -a argv <<<"$args"
    (cd "$work" && rmlint "${argv[@]}" -T df -o fdupes:"$work/rmlint" "$t" >/dev/null 2>&1) ||
      true
    row "$option" rmlint "rmlint ${args:-(recursive always)} -T df -o fdupes T" blank \
      "$work/rmlint" "$work/want"
  fi
done

# Symbolic links: on a fresh copy of the tree each, which duplicates became links, and what the
# links say (relative or absolute), each link's target resolved.
links() {  # TREE
  (cd "$1" && find . -type l | sort | while read -r l; do
    printf '%s -> %s (%s)\n' "$l" "$(readlink "$l")" "$(realpath --relative-to=. "$l")"
  done)
}
symlink_row() {  # TOOL "COMMAND" then the command's words, {T} for the tree
  local tool=$1 shown=$2
  shift 2
  local copy=$work/sym-$tool
  [[ -n $mounted ]] && umount "$mounted" && mounted=""
  rm -rf "$copy"
  make_tree "$copy"
  local argv=("${@//\{T\}/$copy}")
  (cd "$work" && "${argv[@]}" >/dev/null 2>&1) || true
  local made
  made=$(links "$copy" | wc -l)
  local relative
  relative=$(links "$copy" | grep -c -- '-> [^/]' || true)
  printf '| --act=symlink | %s | `%s` | %s links, %s relative |\n' "$tool" "$shown" "$made" \
    "$relative"
  links "$copy" | sed 's/^/    /' >&2
}
symlink_row twinnow-scan "twinnow-scan --act=symlink T" "$scan" -q --no-cache --act=symlink {T}
symlink_row twinnow-scan "twinnow-scan --act=symlink --absolute T" "$scan" -q --no-cache \
  --act=symlink --absolute {T}
have jdupes && symlink_row jdupes "jdupes -r -l T" jdupes -q -r -l {T}
have rdfind && symlink_row rdfind "rdfind -makesymlinks true T" rdfind -outputname rd.txt \
  -makesymlinks true {T}
have rmlint && symlink_row rmlint "rmlint -c sh:symlink T; ./rmlint.sh -d" sh -c \
  "rmlint -o sh:$work/rl.sh -c sh:symlink {T} >/dev/null 2>&1 && sh $work/rl.sh -d"
have fdupes && none --act=symlink fdupes
exit 0
