#!/usr/bin/env bash
# Times the desktop windows against twinnow-scan on the same trees: the Qt window (offscreen, no
# display needed) and, given a MinGW build, the Win32 window and twinnow-scan.exe under Wine (on
# an Xvfb display). Each window run goes from the Run press until the window is idle again
# (qt_window_run, win32_window_run); the scanner's time is its whole process. Then Cancel is
# pressed at times spread over a run of the 32767-line tree, and the time from each press until
# the window is idle is the cancel latency.
#
# Usage: bench/window/window.sh [--native DIR] [--windows DIR] [--runs N] [--presses N]
#                               [--work DIR] [TREE ...]
#   --native   the native build with twinnow-scan and qt_window_run (default build/)
#   --windows  a MinGW build with twinnow-scan.exe and win32_window_run.exe (default: none)
#   --runs     timed runs per front end and tree, the median counts (default 3), after one
#              untimed run that fills the page cache
#   --presses  Cancel presses per window on the 32767-line tree (default 10)
#   --work     where the generated trees go (default /tmp/twinnow-window)
#   TREE       lines (32767 result lines, make_lines_tree.py), usr (/usr), million (the
#              benchmark corpus of a million files, bench/make_corpus.py), or a folder
#              (default: lines usr)
# A window run that a full list stopped ("stopped: ...") is timed again with no cap on the
# list, at the scanner's whole output ("no cap" rows).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
native="$here/../../build"
windows=""
runs=3
presses=10
work=/tmp/twinnow-window
trees=()
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native="$2"; shift 2 ;;
    --windows) windows="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --presses) presses="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set /p' "$0" | sed '$d'; exit 0 ;;
    *) trees+=("$1"); shift ;;
  esac
done
[ ${#trees[@]} -gt 0 ] || trees=(lines usr)
native="$(cd "$native" && pwd)"
export QT_QPA_PLATFORM=offscreen

folder_of() {
  case "$1" in
    lines)
      [ -d "$work/lines" ] || python3 "$here/make_lines_tree.py" "$work/lines"
      echo "$work/lines" ;;
    usr) echo /usr ;;
    million)
      [ -d "$work/corpus/million" ] || python3 "$here/../make_corpus.py" "$work/corpus" million
      echo "$work/corpus/million" ;;
    *) echo "$1" ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }
# One field (name=value) of a timing program's line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }

# Wine runs every Windows program of this script on one Xvfb display.
if [ -n "$windows" ]; then
  windows="$(cd "$windows" && pwd)"
  export WINEPREFIX="${WINEPREFIX:-$windows/wineprefix}" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null' EXIT
    export DISPLAY=:77
    sleep 1
  fi
fi
winpath() { echo "Z:${1//\//\\}"; }

# Median seconds of a command's runs after one warm-up; the command prints a timing line or
# nothing (then the wall time counts). The last timing line is kept in $work/last-line.
mkdir -p "$work"
time_runs() {
  local i start line times=()
  : >"$work/last-line"
  "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    line=$("$@" 2>/dev/null | tail -1 || true)
    if [[ "$line" == seconds=* ]]; then
      times+=("$(echo "$line" | field seconds)")
      echo "$line" >"$work/last-line"
    else
      times+=("$(echo "$(now) - $start" | bc)")
    fi
  done
  printf '%s\n' "${times[@]}" | median
}

scan_native() { "$native/bin/twinnow-scan" -q "$1" >/dev/null; }
qt_window() { "$native/bin/qt_window_run" "$@"; }
scan_wine() { (cd "$windows/bin" && wine ./twinnow-scan.exe -q "$(winpath "$1")" >/dev/null); }
win32_window() {
  local dir="$1"
  shift
  (cd "$windows/bin" && wine ./win32_window_run.exe "$(winpath "$dir")" "$@")
}

# One row of the table: tree, front end, its seconds, the scanner's, then the timing line's
# lines and end text.
row() {
  printf '%-10s %-14s %9.3f %9.3f %7.2f %8s  %s\n' "$1" "$2" "$3" "$4" \
    "$(echo "$3 / $4" | bc -l)" "$(echo "$last_line" | field lines)" \
    "$(echo "$last_line" | sed -n 's/.*status=//p')"
}

printf '%-10s %-14s %9s %9s %7s %8s  %s\n' tree "front end" seconds scanner ratio lines \
  "end text"
for tree in "${trees[@]}"; do
  dir=$(folder_of "$tree")
  scan=$(time_runs scan_native "$dir")
  qt=$(time_runs qt_window "$dir")
  last_line=$(cat "$work/last-line")
  row "$tree" "Qt window" "$qt" "$scan"
  # A full list stops the run early: the window is timed at the scanner's whole output too.
  if [[ "$last_line" == *status=stopped:* ]]; then
    qt=$(time_runs qt_window "$dir" --list-cap 2147483647)
    last_line=$(cat "$work/last-line")
    row "$tree" "Qt, no cap" "$qt" "$scan"
  fi
  if [ -n "$windows" ]; then
    scan=$(time_runs scan_wine "$dir")
    win=$(time_runs win32_window "$dir")
    last_line=$(cat "$work/last-line")
    row "$tree" "Win32 window" "$win" "$scan"
    if [[ "$last_line" == *status=stopped:* ]]; then
      win=$(time_runs win32_window "$dir" --list-cap 2147483647)
      last_line=$(cat "$work/last-line")
      row "$tree" "Win32, no cap" "$win" "$scan"
    fi
  fi
done

# Cancel latency: presses spread over the whole run (walk, comparison, listing the lines).
cancels() {
  local name="$1" total="$2" i at line ms=()
  shift 2
  for ((i = 1; i <= presses; i++)); do
    at=$(echo "$total * $i / ($presses + 1)" | bc -l)
    line=$("$@" --cancel-at "$at" 2>/dev/null | tail -1 || true)
    [[ "$line" == *cancel_ms=* ]] && ms+=("$(echo "$line" | field cancel_ms)")
  done
  [ ${#ms[@]} -gt 0 ] || { echo "$name: no press landed in a run"; return; }
  printf '%s\n' "${ms[@]}" | sort -g |
    awk -v name="$name" '{ v[NR] = $1 } END {
      printf "%-14s cancel latency over %d presses: median %.1f ms, largest %.1f ms\n",
        name, NR, v[int((NR + 1) / 2)], v[NR] }'
}
lines=$(folder_of lines)
qt=$(time_runs qt_window "$lines")
cancels "Qt window" "$qt" "$native/bin/qt_window_run" "$lines"
if [ -n "$windows" ]; then
  win=$(time_runs win32_window "$lines")
  cancels "Win32 window" "$win" bash -c 'cd "$0/bin" && wine ./win32_window_run.exe "$@"' \
    "$windows" "$(winpath "$lines")"
fi
