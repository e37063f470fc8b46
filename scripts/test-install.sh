#!/usr/bin/env bash
# Installs the native build into a temporary prefix and checks what lands there: the scanner,
# started from another folder through its bin/ link, finds its module and prints the expected
# lines; the desktop program starts, and on an X display its window names the desktop entry's
# class and shows the icon; the desktop entry, the metainfo, the manual pages and the
# completion are valid; and the two Debian packages split the installed files between them as
# they should, pass lintian without errors or warnings, and come out the same when packed again.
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

# On an X display (Xvfb) the window's class is the desktop entry's StartupWMClass, so that docks
# match the window with its entry, and the window carries the installed icon.
window_class_ok() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    prefix=$1
    QT_QPA_PLATFORM=xcb "$prefix/bin/twinnow" >/dev/null 2>&1 &
    pid=$!
    trap "kill $pid 2>/dev/null" EXIT
    window=
    for _ in $(seq 100); do
      for id in $(xwininfo -root -children | awk "/^ +0x/ {print \$1}"); do
        [[ $(xprop -id "$id" _NET_WM_PID 2>/dev/null) == *" = $pid" ]] && window=$id
      done
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] || { echo "no window of twinnow" >&2; exit 1; }
    want=$(sed -n "s/^StartupWMClass=//p" "$prefix/share/applications/org.twinnow.Twinnow.desktop")
    class=$(xprop -id "$window" WM_CLASS)
    [[ -n $want && $class == *", \"$want\"" ]] ||
      { echo "WM_CLASS: $class, StartupWMClass: $want" >&2; exit 1; }
    xprop -id "$window" _NET_WM_ICON | grep -q "Icon (" ||
      { echo "the window has no icon" >&2; exit 1; }' _ "$prefix"
}
[ -x "$build/bin/twinnow" ] && check "window class and icon match the desktop entry" window_class_ok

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
  warnings+=$(zcat "$page" | mandoc -T lint -W warning 2>&1)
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
  [ "$got" = "lines fdupes json csv" ] || { echo "completion gave: $got" >&2; return 1; }
}
check "bash completion of --format" completion_ok

# --- The Debian packages -------------------------------------------------------------------------
# pack DIR: both packages of the build into DIR.
pack() { quietly cpack -G DEB -B "$1" --config "$build/CPackConfig.cmake"; }
# files DEB: the package's files (not folders), sorted.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort; }
debs_ok=true
pack "$work/deb" || debs_ok=false
scan_deb=$(ls "$work"/deb/twinnow-scan_*.deb 2>/dev/null)
window_deb=$(ls "$work"/deb/twinnow_*.deb 2>/dev/null)

# Together they hold exactly the installed files, under /usr.
split_ok() {
  (cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./|./usr/|' | sort) >"$work/want.txt"
  { files "$scan_deb"; [ -z "$window_deb" ] || files "$window_deb"; } | sort >"$work/got.txt"
  diff -u "$work/want.txt" "$work/got.txt" >&2
}
# has DEB PATTERN...: every pattern matches a file of the package.
has() {
  local deb=$1 pattern
  shift
  for pattern in "$@"; do
    files "$deb" | grep -qx "$pattern" || { echo "$(basename "$deb") lacks $pattern" >&2; return 1; }
  done
}
# depends DEB WANT LACK: its Depends names every package of WANT and none of LACK (words).
depends() {
  local depends lib
  depends=$(dpkg-deb -f "$1" Depends)
  for lib in $2; do
    [[ "$depends, " == *"$lib "* ]] || { echo "Depends lacks $lib: $depends" >&2; return 1; }
  done
  for lib in $3; do
    [[ "$depends" != *"$lib"* ]] || { echo "Depends has $lib: $depends" >&2; return 1; }
  done
}
# The scanner's package: the scanner, the module, its page, completion and documents; no Qt.
scan_deb_ok() {
  has "$scan_deb" ./usr/bin/twinnow-scan ./usr/lib/twinnow/twinnow-scan \
    ./usr/lib/twinnow/libaamd532.so ./usr/share/man/man1/twinnow-scan.1.gz \
    ./usr/share/bash-completion/completions/twinnow-scan \
    ./usr/share/doc/twinnow-scan/copyright ./usr/share/doc/twinnow-scan/changelog.gz &&
    ! files "$scan_deb" | grep -E 'bin/twinnow$|applications|icons' >&2 &&
    depends "$scan_deb" "libc6 libstdc++6 libssl3" "qt"
}
# The window's package: the window and its desktop files; the module comes from the scanner's.
window_deb_ok() {
  has "$window_deb" ./usr/bin/twinnow ./usr/lib/twinnow/twinnow \
    ./usr/share/applications/org.twinnow.Twinnow.desktop \
    ./usr/share/metainfo/org.twinnow.Twinnow.metainfo.xml ./usr/share/man/man1/twinnow.1.gz \
    ./usr/share/doc/twinnow/copyright ./usr/share/doc/twinnow/changelog.gz &&
    ! files "$window_deb" | grep -E 'aamd532|twinnow-scan' >&2 &&
    depends "$window_deb" "twinnow-scan libqt6widgets6" "" &&
    [[ $(dpkg-deb -f "$window_deb" Depends) == "twinnow-scan (= $(dpkg-deb -f "$scan_deb" Version)),"* ]]
}
# No maintainer scripts: the module's folder is private, so there is nothing for ldconfig.
no_scripts_ok() {
  local deb control
  for deb in "$scan_deb" $window_deb; do
    control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx '\./' | sort | tr '\n' ' ')
    [ "$control" = "./control ./md5sums " ] || { echo "$(basename "$deb"): $control" >&2; return 1; }
  done
}
lintian_ok() {
  # Information tags are shown but do not fail the check.
  lintian --fail-on error,warning --info $scan_deb $window_deb 2>&1 |
    grep -v 'running with root privileges' >&2
  [ "${PIPESTATUS[0]}" -eq 0 ]
}
# Packed again, the packages are the same to the byte (file times from SOURCE_DATE_EPOCH, or the
# release's date without it).
reproducible_ok() {
  pack "$work/deb-again" || return 1
  local deb
  for deb in "$work"/deb/*.deb; do
    cmp "$deb" "$work/deb-again/$(basename "$deb")" >&2 || return 1
  done
}
if $debs_ok && [ -n "$scan_deb" ]; then
  check "Debian packages hold the installed files" split_ok
  check "twinnow-scan package" scan_deb_ok
  [ -x "$build/bin/twinnow" ] && check "twinnow package" window_deb_ok
  check "packages have no maintainer scripts" no_scripts_ok
  check "lintian: no errors or warnings" lintian_ok
  check "packing again gives the same packages" reproducible_ok
else
  check "Debian packages" false
fi

echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
