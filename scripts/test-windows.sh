#!/usr/bin/env bash
# Cross-builds the Windows core tests, twinnow.exe, twinnow-scan.exe and aamd532.dll with
# MinGW-w64, runs the tests under Wine through ctest (the window's own on an Xvfb display),
# checks that twinnow-scan natively and twinnow-scan.exe under Wine report the same result lines
# for the same folders, and drives twinnow.exe end to end (scripts/test-windows-window.sh).
# Build folders: TWINNOW_WINDOWS_BUILD (default build-windows/) and, for the native scanner,
# TWINNOW_NATIVE_BUILD (default build/).
set -uo pipefail
# Wine maps the shared user data page at a fixed low address. This Wine comes without its
# preloader, which would keep that range free, so now and then address-space randomization puts
# something there first and the program ends at once with status 1 and no output (shown only with
# WINEDEBUG=err+all: "failed to map the shared user data"). Under ctest -j that failed one test
# in a few runs. The script runs again with randomization off, which every process it starts
# (ctest, Wine) inherits.
if [ -z "${TWINNOW_NO_ASLR:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  TWINNOW_NO_ASLR=1 exec setarch "$(uname -m)" -R "$BASH" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TWINNOW_WINDOWS_BUILD:-$root/build-windows}
native=${TWINNOW_NATIVE_BUILD:-$root/build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

"$root/scripts/install-deps.sh" --windows || exit 1

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

passed=0
failed=0
failures=()
fail() {
  failed=$((failed + 1))
  failures+=("$1")
  echo "FAILED: $1" >&2
}

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINNOW_BUILD_GUI=OFF -DTWINNOW_BUILD_BENCH=OFF \
  >/dev/null || exit 1

# Each target on its own, so that one that does not build does not hide the others.
tests=(util_tests files_tests search_tests md5_tests model_tests ui_tests cli_tests windows_tests)
built=()
for target in aamd532 twinnow-scan twinnow ui_win32_tests "${tests[@]}"; do
  if cmake --build "$build" --target "$target" -j"$jobs" >"$build/build-$target.log" 2>&1; then
    built+=("$target")
  else
    fail "build of $target (see $build/build-$target.log)"
  fi
done
was_built() {
  local t
  for t in "${built[@]}"; do [ "$t" = "$1" ] && return 0; done
  return 1
}

# The first start of a fresh prefix sets it up (wineboot) and takes a while.
[ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1 || true

# The test programs are registered with ctest, which runs them under Wine (the toolchain's
# emulator); a program that did not build counts as failed there. Its JUnit report gives the
# counts.
run_tests() {
  local log="$build/ctest.log" report="$build/ctest-report.xml" total bad skipped
  rm -f "$report"
  (cd "$build" && timeout 1800 ctest -j"$jobs" --timeout 900 --output-on-failure \
    --output-junit "$report" >"$log" 2>&1)
  local status=$?
  # The counts are attributes of the report's <testsuite> element, one a line.
  count() {
    sed -n '/<testsuite/,/>/p' "$report" 2>/dev/null | tr '\n\t' '  ' |
      sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p"
  }
  total=$(count tests)
  bad=$(count failures)
  skipped=$(count skipped)
  if [ -z "$total" ] || [ "$total" -eq 0 ]; then
    fail "ctest ran no Windows tests (status $status, see $log)"
    return
  fi
  passed=$((passed + total - ${bad:-0} - ${skipped:-0}))
  if [ "${bad:-0}" -gt 0 ]; then
    failed=$((failed + bad))
    failures+=("ctest: $(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Failed.*/\1/p' "$log" |
      tr '\n' ' ')")
    echo "Windows tests: $bad of $total failed (see $log)" >&2
  elif [ "$status" -ne 0 ]; then
    fail "ctest ended with status $status (see $log)"
  else
    echo "Windows tests: $((total - ${skipped:-0})) passed, ${skipped:-0} skipped" >&2
  fi
}
run_tests

# The window's tests show real windows, so they run on their own display rather than through
# ctest. Wine's helpers (the desktop process) keep the display they started with, or none: these
# tests get fresh ones, which end with the display.
run_window_tests() {
  local log="$build/ui_win32_tests.log" ok bad
  if ! was_built ui_win32_tests; then
    return
  fi
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  (cd "$build/bin" && timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" \
    wine ./ui_win32_tests.exe >"$log" 2>&1)
  local status=$?
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  ok=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -1)
  bad=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -1)
  passed=$((passed + ${ok:-0}))
  if [ -n "$bad" ]; then
    failed=$((failed + bad))
    failures+=("ui_win32_tests: $(sed -n 's/^\[  FAILED  \] \([A-Za-z][^ ]*\).*/\1/p' "$log" |
      sort -u | tr '\n' ' ')")
    echo "ui_win32_tests: $bad failed (see $log)" >&2
  elif [ "$status" -ne 0 ] || [ -z "$ok" ]; then
    fail "ui_win32_tests ended with status $status (see $log)"
  else
    echo "ui_win32_tests: ${ok} passed" >&2
  fi
}
run_window_tests

# --- The same scan natively and under Wine -------------------------------------------------
compare_scans() {
  local scan_exe="$build/bin/twinnow-scan.exe" scan_native="$native/bin/twinnow-scan"
  if ! was_built twinnow-scan || ! was_built aamd532; then
    fail "scan comparison: twinnow-scan.exe was not built"
    return
  fi
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -DTWINNOW_BUILD_GUI=OFF -DTWINNOW_BUILD_BENCH=OFF >/dev/null
  fi
  if ! cmake --build "$native" --target twinnow-scan aamd532 -j"$jobs" \
    >"$build/build-native-scan.log" 2>&1; then
    fail "scan comparison: native twinnow-scan does not build (see $build/build-native-scan.log)"
    return
  fi

  # Names of lower-case letters and digits only, so that "/" and "\" sort alike.
  local tree="$build/compare"
  rm -rf "$tree"
  mkdir -p "$tree/one/sub1" "$tree/two/sub2/deeper" "$tree/three"
  printf 'alpha' >"$tree/one/a1.txt"
  printf 'alpha' >"$tree/two/a2.txt"
  printf 'alpha' >"$tree/two/sub2/deeper/a3.txt"
  printf 'alpha' >"$tree/two/a4.skip"
  printf 'gamma1' >"$tree/one/c1.txt"
  printf 'gamma2' >"$tree/two/c2.txt"
  : >"$tree/one/z0.txt"
  : >"$tree/three/z1.txt"
  head -c 200000 /dev/zero | tr '\0' 'b' >"$tree/two/sub2/b1.bin"
  cp "$tree/two/sub2/b1.bin" "$tree/one/sub1/b2.bin"
  cp "$tree/two/sub2/b1.bin" "$tree/three/b3.bin"
  # Equal head and tail, different middle: one set only for the fast hash.
  head -c 3145728 /dev/zero | tr '\0' 'm' >"$tree/one/m1.dat"
  cp "$tree/one/m1.dat" "$tree/two/m2.dat"
  printf 'x' | dd of="$tree/two/m2.dat" bs=1 seek=1572864 conv=notrunc status=none
  # Links out of the listed folders (Wine shows them as junctions): neither scan follows them.
  ln -s / "$tree/one/root"
  ln -s /proc "$tree/two/proc"

  # Both scanners' result lines for the same arguments, run in folder $1; the native paths turned
  # into what Wine shows for them: drive Z: and "\" separators.
  scan_both() {
    local folder=$1 want=$2 got=$3
    shift 3
    (cd "$folder" && "$scan_native" --no-cache "$@") | sed -e 's|/|\\|g' -e 's|^\(.\)\\|\1Z:\\|' >"$want"
    (cd "$folder" && wine "$scan_exe" "$@" 2>/dev/null) | tr -d '\r' >"$got"
  }

  local mode entries=(two one three "-*.skip") ok=1
  local appKey='HKCU\Software\Wine\AppDefaults\twinnow-scan.exe'
  for mode in full fast 9x; do
    local options=(--quiet)
    [ "$mode" = fast ] && options+=(--fast)
    # Wine reports the 9x family to the scanner alone, so its narrow routines run for real.
    [ "$mode" = 9x ] && wine reg add "$appKey" /v Version /d win98 /f >/dev/null 2>&1
    local want="$build/compare-$mode-native.txt" got="$build/compare-$mode-wine.txt"
    scan_both "$tree" "$want" "$got" "${options[@]}" -- "${entries[@]}"
    [ "$mode" = 9x ] && wine reg delete "$appKey" /f >/dev/null 2>&1
    if [ ! -s "$want" ] || ! grep -q '^>' "$want"; then
      ok=0
      fail "scan comparison ($mode): the native scan found no duplicate set"
    elif ! diff -u "$want" "$got" >"$build/compare-$mode.diff"; then
      ok=0
      fail "scan comparison ($mode): results differ (see $build/compare-$mode.diff)"
    fi
  done
  if [ "$ok" -eq 1 ]; then
    passed=$((passed + 1))
    echo "scan comparison: native and Wine results agree" >&2
  fi

  # A folder named outside the ANSI code page, given on the command line: it must reach the
  # scan and come back in UTF-8, as natively.
  local wide="$build/compare-wide" name=$'\xd0\xb6\xd1\x83\xd0\xba'
  rm -rf "$wide"
  mkdir -p "$wide/$name/$name"
  printf 'beta' >"$wide/$name/a1"
  printf 'beta' >"$wide/$name/$name/a2"
  scan_both "$wide" "$build/compare-wide-native.txt" "$build/compare-wide-wine.txt" \
    --quiet -- "$name"
  if ! grep -q "^>.*$name" "$build/compare-wide-native.txt"; then
    fail "scan comparison (wide names): the native scan found no duplicate set"
  elif ! diff -u "$build/compare-wide-native.txt" "$build/compare-wide-wine.txt" \
    >"$build/compare-wide.diff"; then
    fail "scan comparison (wide names): results differ (see $build/compare-wide.diff)"
  else
    passed=$((passed + 1))
    echo "scan comparison: a folder named outside the ANSI code page agrees" >&2
  fi
}
compare_scans

# --- The zip: the programs with aamd532.dll, and the unpacked scanner runs --------------------
package_zip() {
  local package="$build/package" listing
  if ! was_built twinnow-scan || ! was_built aamd532; then
    fail "zip: twinnow-scan.exe was not built"
    return
  fi
  rm -rf "$package"
  # cpack first builds every target of the folder, serially: do that here in parallel.
  if ! cmake --build "$build" -j"$jobs" >"$build/build-all.log" 2>&1; then
    fail "zip: the Windows build does not build whole (see $build/build-all.log)"
    return
  fi
  if ! cpack -G ZIP -B "$package" --config "$build/CPackConfig.cmake" >"$build/package.log" 2>&1
  then
    fail "zip: cpack failed (see $build/package.log)"
    return
  fi
  listing=$(unzip -Z1 "$package"/twinnow-*.zip | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
  if [ "$listing" != "LICENSE.txt aamd532.dll twinnow-scan.exe twinnow.exe " ]; then
    fail "zip: holds $listing"
    return
  fi
  mkdir -p "$package/unpacked" "$package/tree"
  unzip -q "$package"/twinnow-*.zip -d "$package/unpacked"
  printf 'same' >"$package/tree/a"
  printf 'same' >"$package/tree/b"
  if (cd "$package/unpacked"/*/ && wine ./twinnow-scan.exe --quiet "Z:${package//\//\\}\\tree" \
    2>/dev/null) | grep -q '^>'; then
    passed=$((passed + 1))
    echo "zip: the programs, aamd532.dll and the licence; the unpacked scanner finds a set" >&2
  else
    fail "zip: the unpacked twinnow-scan.exe found no set"
  fi
}
package_zip

# --- The desktop program end to end, on an Xvfb display --------------------------------------
check_window() {
  local line
  if ! was_built twinnow || ! was_built twinnow-scan || ! was_built aamd532; then
    fail "window check: twinnow.exe was not built"
    return
  fi
  while IFS= read -r line; do
    case "$line" in
      ok:*)
        passed=$((passed + 1))
        echo "${line#ok: }" >&2
        ;;
      FAILED:*) fail "${line#FAILED: }" ;;
    esac
  done < <(timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/scripts/test-windows-window.sh" "$build" 2>"$build/window-check.log")
}
check_window

# --- The installer: silently in and out again, the installed scanner run once -----------------
# Paths are given with "/" throughout (folder entries, the list files and the log file), as any
# Windows program takes them; the results come back with "\".
check_installer() {
  local out="$build/installer" programs="$WINEPREFIX/drive_c/Program Files/Twinnow"
  local menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Twinnow"
  local installer listing tree
  if ! was_built twinnow || ! was_built twinnow-scan || ! was_built aamd532; then
    fail "installer: the programs were not built"
    return
  fi
  rm -rf "$out"
  if ! cpack -G NSIS -B "$out" --config "$build/CPackConfig.cmake" >"$build/installer.log" 2>&1
  then
    fail "installer: cpack failed (see $build/installer.log)"
    return
  fi
  installer=$(ls "$out"/twinnow-*.exe)
  if ! grep -q '^ *!insertmacro MUI_PAGE_LICENSE ' "$out"/_CPack_Packages/*/NSIS/project.nsi; then
    fail "installer: no licence page"
  fi
  wine "$installer" /S >>"$build/installer.log" 2>&1
  wineserver -w
  listing=$(cd "$programs" 2>/dev/null && ls | LC_ALL=C sort | tr '\n' ' ')
  if [ "$listing" != "LICENSE.txt Uninstall.exe aamd532.dll twinnow-scan.exe twinnow.exe " ] ||
    [ ! -f "$menu/Twinnow.lnk" ] || [ ! -f "$menu/Uninstall.lnk" ]; then
    fail "installer: Program Files holds '$listing', Start menu: $(ls "$menu" 2>&1 | tr '\n' ' ')"
    return
  fi
  # One folder as an argument, one from a list file and one from a list on standard input.
  tree="$out/tree"
  mkdir -p "$tree/one" "$tree/two" "$tree/three"
  printf 'same' | tee "$tree/one/a" "$tree/two/b" >"$tree/three/c"
  printf 'Z:%s/two/\r\n' "$tree" >"$tree/list.lst"
  local base="z:${tree//\//\\}"
  local want="${base,,}\\one\\a
${base,,}\\two\\b
${base,,}\\three\\c"
  (cd "$out" && printf 'Z:%s/three\n' "$tree" | wine 'C:\Program Files\Twinnow\twinnow-scan.exe' \
    --quiet "Z:$tree/one" -l "Z:$tree/list.lst" -l - --log "Z:$tree/log.txt" \
    2>"$build/installer-scan.err") | tr -d '\r' | cut -c2- >"$build/installer-scan.txt"
  if [ "$(cat "$build/installer-scan.txt")" != "$want" ] ||
    [ "$(tr -d '\r' <"$tree/log.txt" | cut -c2-)" != "$want" ]; then
    fail "installer: the installed scanner gave $(tr '\n' ' ' <"$build/installer-scan.txt")"
  fi
  wine "$programs/Uninstall.exe" /S >>"$build/installer.log" 2>&1
  wineserver -w
  if [ -e "$programs" ] || [ -e "$menu" ]; then
    fail "installer: the uninstaller left $(ls "$programs" "$menu" 2>&1 | tr '\n' ' ')"
    return
  fi
  passed=$((passed + 1))
  echo "installer: in and out silently; the installed scanner read \"/\" paths and standard input" >&2
}
check_installer

for f in "${failures[@]}"; do echo "  failed: $f" >&2; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
