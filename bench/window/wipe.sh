#!/usr/bin/env bash
# Times the Qt window's "wipe duplicates" against `twinnow-scan --act=delete` on one tree of
# PAIRS pairs of copies (default 10000: as many duplicates), each on a fresh copy of the tree.
# With --windows DIR (a MinGW build with win32_window_run.exe), the Win32 window's and
# twinnow-scan.exe's instead, under Wine on an Xvfb display.
# Usage: bench/window/wipe.sh [--build DIR] [--windows DIR] [--runs N] [--pairs PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
runs=3
pairs=10000
windows=
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --windows) windows=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--windows DIR] [--runs N] [--pairs PAIRS]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d "$build/wipe-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/template" "$pairs" <<'PY'
import os, sys
top, pairs = sys.argv[1], int(sys.argv[2])
for i in range(pairs):
    data = (f'pair {i:06d} ' * 20).encode()
    for side in ('a', 'b'):
        folder = f'{top}/{side}/{i % 100:03d}'
        os.makedirs(folder, exist_ok=True)
        with open(f'{folder}/f{i:06d}', 'wb') as f:
            f.write(data)
PY
scan() { "$build/bin/twinnow-scan" -q "$@" "$work/t/a" "$work/t/b"; }
window() { QT_QPA_PLATFORM=offscreen "$build/bin/qt_window_run" --wipe "$work/t/a" "$work/t/b"; }
if [ -n "$windows" ]; then
  export WINEPREFIX="${WINEPREFIX:-$windows/wineprefix}" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -z "${DISPLAY:-}" ]; then
    Xvfb :78 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
    export DISPLAY=:78
    sleep 1
  fi
  winpath() { echo "Z:${1//\//\\}"; }
  scan() { (cd "$windows/bin" && wine ./twinnow-scan.exe -q "$@" "$(winpath "$work/t/a")" \
    "$(winpath "$work/t/b")"); }
  window() { (cd "$windows/bin" && wine ./win32_window_run.exe --wipe "$(winpath "$work/t/a")" \
    "$(winpath "$work/t/b")"); }
fi
fresh() { rm -rf "$work/t"; cp -a "$work/template" "$work/t"; sync; }
echo "run  scanner --act=delete (s)  scanner, listing only (s)  window run (s)  window wipe duplicates (s)"
for ((r = 1; r <= runs; r++)); do
  fresh
  start=$(date +%s.%N)
  scan >/dev/null
  listing=$(echo "$(date +%s.%N) - $start" | bc)
  fresh
  start=$(date +%s.%N)
  scan --act=delete >/dev/null 2>&1
  scan=$(echo "$(date +%s.%N) - $start" | bc)
  fresh
  line=$(window 2>/dev/null | tail -1)
  left=$(find "$work/t" -type f | wc -l)
  [ "$left" -eq "$pairs" ] || { echo "the window left $left files, not $pairs" >&2; exit 1; }
  qt=$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' <<<"$line")
  wipe=$(sed -n 's/.*wipe_seconds=\([0-9.]*\).*/\1/p' <<<"$line")
  printf '%3d  %26.3f  %26.3f  %14s  %26s\n' "$r" "$scan" "$listing" "$qt" "$wipe"
done
