#!/usr/bin/env bash
# Runs two builds of twinnow-scan over the same trees in every output form and compares what
# they print (stdout, stderr and the live log) byte for byte: for changes that must not change
# any output. Besides the given corpora it makes a small tree of the awkward cases: links in
# and out of the listed folders, a dangling link, a FIFO, zero-byte files, names with invalid
# UTF-8 and control characters, a file listed by two roots, hard links, and include and exclude
# patterns.
#
#   bench/same_output.sh OLD_SCAN NEW_SCAN [CORPUS_DIR ...]
#   bench/same_output.sh --cache SCAN [CORPUS_DIR ...]
#
# With --cache, one build with --no-cache against itself with a hash cache of its own, run twice
# per case: the first run fills the cache, the second answers from it.
#
# Where a newer build changed an output on purpose, the older one's form is asked for or the two
# are compared for what they say: fdupes paths quoted as before (--quoting=shell, given to each
# build that takes it), json read into one shape (the names' exact bytes, the sets and lists; a
# version and summary only where both builds write them), and the summary after an unquiet
# run's status lines left out where only the newer build writes one.
#
# Exits 1 at the first difference, showing it.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
old_args=()
new_args=()
passes=1
if [[ $1 == --cache ]]; then
  old=$2
  new=$2
  shift 2
  old_args=(--no-cache)
  new_args=(--cache="$work/hashes.sqlite")
  passes=2
else
  old=$1
  new=$2
  shift 2
fi

tree=$work/tree
mkdir -p "$tree/a/sub" "$tree/b/deeper" "$tree/outside" "$tree/c"
printf 'same content\n' >"$tree/a/one.txt"
printf 'same content\n' >"$tree/b/one.txt"
printf 'same content\n' >"$tree/b/deeper/two.txt"
printf 'other content\n' >"$tree/a/sub/three.txt"
printf 'other content\n' >"$tree/c/three.skip"
printf 'other content\n' >"$tree/outside/far.txt"
: >"$tree/a/empty1"
: >"$tree/b/empty2"
printf 'bytes\n' >"$tree/a/$(printf 'bad\377name')"
printf 'bytes\n' >"$tree/b/$(printf 'line\nbreak')"
printf 'bytes\n' >"$tree/c/$(printf 'esc\033[31m')"
# Names below and above U+0100 and past the BMP side by side, one set, so that sorting mixes them.
for name in 'caf\303\251' 'cafe' '\344\270\255' '\360\237\230\200' '\356\200\200' '\303\277'; do
  printf 'mixed names\n' >"$tree/b/$(printf "$name")"
done
head -c 70000 /dev/zero >"$tree/a/big.bin"
head -c 70000 /dev/zero >"$tree/b/big.bin"
{ head -c 69999 /dev/zero; printf 'x'; } >"$tree/c/big.bin"
# Hard links: one file under two names beside a copy, and two files of two names each, one size.
ln "$tree/a/one.txt" "$tree/c/one.txt"
printf 'linked A\n' >"$tree/a/la"
ln "$tree/a/la" "$tree/b/la"
printf 'linked B\n' >"$tree/a/lb"
ln "$tree/a/lb" "$tree/c/lb"
ln -s ../outside "$tree/a/link-out"
ln -s ../b/deeper "$tree/a/link-in"
ln -s ../missing "$tree/a/dangling"
mkfifo "$tree/b/fifo"
printf '%s\n' "$tree/c" "-*.skip" "$tree/missing-root" >"$work/list.txt"
# A cache remembers only files that have not changed for a few seconds.
if ((passes > 1)); then sleep 4; fi

# name|arguments (one run each; {T} is the tree, {L} the list file)
cases=(
  "roots|-q {T}/b {T}/a"
  "roots-fast|-q -f {T}/a {T}/b {T}/c"
  "patterns|-q -i *.txt -e *deeper* {T}/a {T}/b"
  "no-zero|-q --no-zero {T}"
  "nested|-q {T}/a {T} {T}/a/sub"
  "list|-q -l {L} {T}/a"
  "null|-q -0 {T}"
  "json|-q --format=json {T}/a {T}/b {T}/c"
  "fdupes|-q --format=fdupes {T}"
  "fdupes-null|-q --format=fdupes -0 {T}"
  "omit-hardlinks|-q --omit-hardlinks --format=json {T}"
  "threads|-q -j 3 {T}/b {T}/a"
  "status|-j 1 {T}"
)
for dir in "$@"; do
  cases+=("corpus-lines|-q --no-zero $dir" "corpus-json|-q --no-zero --format=json $dir"
          "corpus-fdupes|-q --no-zero --format=fdupes $dir" "corpus-fast|-q -f --no-zero $dir")
done

takes() {  # scan option: whether the build takes the option
  "$1" "$2" --help >/dev/null 2>&1
}
quoting_args() {  # scan args...: --quoting=shell for fdupes output the build would not quote
  local scan=$1
  shift
  if [[ " $* " == *" --format=fdupes "* && " $* " != *" -0 "* ]] && takes "$scan" --quoting=shell
  then
    echo --quoting=shell
  fi
}

# The json of both shapes read into one: every name as its bytes, the version and summary
# left out unless both files have them.
same_json() {  # old.json new.json
  python3 - "$1" "$2" <<'PY'
import base64, json, os, sys

def name(value):
    if isinstance(value, str):
        return os.fsencode(value)
    if "pathBytes" in value:
        return base64.b64decode(value["pathBytes"])
    return value["path"].encode()

def shape(doc):
    return {
        "sets": [(s["size"], name(s["keep"]), [name(d) for d in s["duplicates"]],
                  name(s["hardlinkOf"]) if "hardlinkOf" in s else None) for s in doc["sets"]],
        "unreadable": [name(f) for f in doc["unreadable"]],
        "empty": [name(f) for f in doc["empty"]],
    }

old, new = (json.load(open(path, encoding="utf-8", errors="surrogatepass")) for path in sys.argv[1:])
both = {key for key in ("version", "summary") if key in old and key in new}
same = shape(old) == shape(new) and all(old[key] == new[key] for key in both)
sys.exit(0 if same else 1)
PY
}

summary_line='^[0-9]+ sets?, [0-9]+ duplicates?, [0-9]+ bytes? in duplicates$'
# Drops the last line of the newer build's standard error when it is a summary the older one
# does not write.
drop_new_summary() {
  if ! tail -n 1 "$work/old.err" | grep -Eq "$summary_line" &&
    tail -n 1 "$work/new.err" | grep -Eq "$summary_line"; then
    head -n -1 "$work/new.err" >"$work/new.err.kept"
    mv "$work/new.err.kept" "$work/new.err"
  fi
}

run() {  # scan out-prefix args...
  local scan=$1 prefix=$2
  shift 2
  set +e
  # Each build its own hash cache, away from the user's: one build's store is not the other's
  # format, and a warning about it is no difference between the builds.
  XDG_CACHE_HOME="$prefix-cache" "$scan" --log="$prefix.log" "$@" >"$prefix.out" 2>"$prefix.err"
  echo $? >"$prefix.rc"
  set -e
}

for entry in "${cases[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  args=${args//\{T\}/$tree}
  args=${args//\{L\}/$work/list.txt}
  read -r -a argv <<<"$args"
  # shellcheck disable=SC2046
  run "$old" "$work/old" "${old_args[@]}" $(quoting_args "$old" "${argv[@]}") "${argv[@]}"
  for ((pass = 1; pass <= passes; pass++)); do
    # shellcheck disable=SC2046
    run "$new" "$work/new" "${new_args[@]}" $(quoting_args "$new" "${argv[@]}") "${argv[@]}"
    drop_new_summary
    # An unquiet run's status lines are throttled by time: the small tree's run is over before
    # a second one is due, so they compare too.
    for part in out log rc err; do
      if [[ $part == out && " ${argv[*]} " == *" --format=json "* ]] &&
        ! cmp -s "$work/old.out" "$work/new.out" && same_json "$work/old.out" "$work/new.out"
      then
        continue
      fi
      if ! cmp -s "$work/old.$part" "$work/new.$part"; then
        echo "differs: $name ($part, run $pass) for: ${argv[*]}"
        diff <(od -c "$work/old.$part") <(od -c "$work/new.$part") | head -20
        exit 1
      fi
    done
  done
  echo "same: $name ($(wc -c <"$work/new.out") bytes out)"
done
