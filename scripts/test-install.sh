#!/usr/bin/env bash
# Installs the native build into a temporary prefix and checks what lands there: the scanner,
# started from another folder through its bin/ link, finds its module and prints the expected
# lines; the desktop program starts; the desktop entry, the metainfo, the manual pages and the
# completion are valid; and the Debian package holds exactly the installed files.
# Build folder: TWINNOW_NATIVE_BUILD (default build/), built already; nothing is built again.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TWINNOW_NATIVE_BUILD:-$root/build}
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

passed=0
failed=0
# check NAME COMMAND...: runs the command, counts and names the outcome.
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}
# same FILE WANT: the file's text is WANT.
same() { diff -u <(printf '%s' "$2") "$1" >&2; }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
programs=(twinnow-scan)
[ -x "$build/bin/twinnow" ] && programs+=(twinnow)

# --- Layout: programs and module together, relative links in bin/ ------------------------
links_ok() {
  local program target
  [ -f "$prefix/lib/twinnow/libaamd532.so" ] || return 1
  for program in "${programs[@]}"; do
    target=$(readlink "$prefix/bin/$program") || return 1
    [[ "$target" != /* ]] && [ -x "$prefix/lib/twinnow/$program" ] &&
      [ "$prefix/bin/$target" -ef "$prefix/lib/twinnow/$program" ] || return 1
  done
}
check "bin/ links to the programs in lib/twinnow/" links_ok

# --- The installed scanner, run from the tree's folder (not its own) ------------------------
tree=$work/tree
mkdir -p "$tree/keep" "$tree/copy"
printf 'same' >"$tree/keep/a.txt"
printf 'same' >"$tree/copy/b.txt"
printf 'other' >"$tree/copy/c.txt"
: >"$tree/copy/empty.txt"
scan_ok() {
  (cd "$tree" && env -i PATH=/usr/bin:/bin "$prefix/bin/twinnow-scan" --quiet keep copy) \
    >"$work/scan.txt" 2>"$work/scan.err" || { cat "$work/scan.err" >&2; return 1; }
  same "$work/scan.txt" "0$tree/copy/empty.txt
>$tree/keep/a.txt
 $tree/copy/b.txt
"
}
check "installed twinnow-scan finds its module and the duplicates" scan_ok

# --- The installed window program starts (and is still running when stopped) -----------------
window_ok() {
  local status
  (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/twinnow") >"$work/window.log" 2>&1
  status=$?
  [ "$status" -eq 124 ] || { echo "twinnow ended with status $status" >&2; cat "$work/window.log" >&2; }
  [ "$status" -eq 124 ]
}
[ -x "$build/bin/twinnow" ] && check "installed twinnow starts" window_ok

# --- Data files ---------------------------------------------------------------------------------
# quietly COMMAND...: the command's output only when it fails.
quietly() {
  local out
  out=$("$@" 2>&1) || { echo "$out" >&2; return 1; }
}
if [ -x "$build/bin/twinnow" ]; then
  check "desktop entry" quietly desktop-file-validate \
    "$prefix/share/applications/org.twinnow.Twinnow.desktop"
  check "metainfo" quietly appstreamcli validate --no-net \
    "$prefix/share/metainfo/org.twinnow.Twinnow.metainfo.xml"
fi
man_ok() {
  local page=$1 warnings
  lexgrog "$page" >/dev/null || return 1
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings" >&2; return 1; }
}
for program in "${programs[@]}"; do
  check "manual page $program.1" man_ok "$prefix/share/man/man1/$program.1.gz"
done
# The completion, run as bash would for "twinnow-scan --format=" (bash splits at "=").
completion_ok() {
  local got
  got=$(bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" &&
    COMP_WORDS=(twinnow-scan --format = "") COMP_CWORD=3 COMP_LINE="twinnow-scan --format=" &&
    COMP_POINT=${#COMP_LINE} && _twinnow_scan twinnow-scan "" = && echo "${COMPREPLY[*]}"' _ \
    "$prefix/share/bash-completion/completions/twinnow-scan")
  [ "$got" = "lines fdupes json" ] || { echo "completion gave: $got" >&2; return 1; }
}
check "bash completion of --format" completion_ok

# --- The Debian package: the installed files under /usr, with the libraries' packages ---------
deb_ok() {
  local deb
  quietly cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" || return 1
  deb=$(ls "$work"/deb/twinnow_*.deb) || return 1
  (cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./|./usr/|' | sort) >"$work/want.txt"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/got.txt"
  diff -u "$work/want.txt" "$work/got.txt" >&2 || return 1
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libstdc++6 libssl3; do
    [[ "$depends" == *"$lib "* ]] || { echo "Depends lacks $lib: $depends" >&2; return 1; }
  done
  if [ -x "$build/bin/twinnow" ] && [[ "$depends" != *"libqt6widgets6 "* ]]; then
    echo "Depends lacks libqt6widgets6: $depends" >&2
    return 1
  fi
}
check "Debian package" deb_ok

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
