#!/usr/bin/env bash
# The Windows desktop program end to end, under Wine on an X display (run it in xvfb-run):
# types a folder into the entry field, adds it, runs (F5, or a click on Run!), checks what the
# title says of the run, saves the log through the save dialog and
# compares the log with what twinnow-scan.exe prints for the same folder, on the NT family and
# in Wine's win98 mode (the narrow file routines); then a start without aamd532.dll must show
# the missing-file message, no window, and end after OK.
# Usage: test-windows-window.sh BUILD (the MinGW build folder; WINEPREFIX set by the caller)
# Prints one "ok: ..." or "FAILED: ..." line per check; the exit status counts the failures.
set -uo pipefail
build=$1
bin="$build/bin"
work="$build/window-check"
failed=0
fail() {
  echo "FAILED: $1"
  failed=$((failed + 1))
}
ok() { echo "ok: $1"; }

# The Windows form of a path of this machine: drive Z: and "\" separators.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Waits up to $2 seconds for a visible window whose title matches $1; prints its id.
wait_window() {
  local name=$1 seconds=$2 id i
  for ((i = 0; i < seconds * 4; i++)); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; its status in $ended, or 124.
wait_end() {
  local pid=$1 seconds=$2 i
  for ((i = 0; i < seconds * 4; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      ended=$?
      return 0
    fi
    sleep 0.25
  done
  kill "$pid" 2>/dev/null
  ended=124
  return 1
}

# Clicks a point of a window, in its client coordinates (pixels).
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Wine processes left from an earlier display (the tests' Xvfb) would hold the prefix to it.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
trap 'wineserver -k 2>/dev/null' EXIT

rm -rf "$work"
mkdir -p "$work/tree/a/sub" "$work/tree/b"
printf 'same' >"$work/tree/a/x"
printf 'same' >"$work/tree/b/y"
printf 'same' >"$work/tree/a/sub/z"
printf 'other' >"$work/tree/a/unique"
: >"$work/tree/b/zero"
folder=$(winpath "$work/tree")
appKey='HKCU\Software\Wine\AppDefaults\twinnow.exe'

for mode in nt 9x; do
  log="$work/log-$mode.txt"
  rm -f "$log"
  if [ "$mode" = 9x ]; then
    wine reg add "$appKey" /v Version /d win98 /f >/dev/null 2>&1
  fi
  (cd "$bin" && exec wine ./twinnow.exe) >/dev/null 2>&1 &
  pid=$!
  if ! main=$(wait_window '^Twinnow v' 90); then
    fail "window ($mode): twinnow.exe showed no window"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  sleep 1
  xdotool windowfocus --sync "$main"
  # The entry field sits at the top left; "+ &add" takes its access key.
  click_at "$main" 20 10
  xdotool type --delay 20 "$folder"
  xdotool key alt+a
  sleep 0.5
  # "R&un!" shares its key with "^ move &up": F5 starts the run, or the mouse presses it.
  if [ "$mode" = nt ]; then
    xdotool key F5
  else
    click_at "$main" 304 140
  fi
  sleep 3
  title=$(xdotool getwindowname "$main" 2>/dev/null)
  if [ "$title" != "Twinnow - 1 set, 2 duplicates, 8 B in duplicates" ]; then
    fail "window ($mode): after the run the title reads '$title'"
  fi
  xdotool windowfocus --sync "$main"
  xdotool key alt+g
  if dialog=$(wait_window '^Save folder list\.\.\.$' 30); then
    sleep 1
    xdotool windowfocus --sync "$dialog"
    # The name field has the focus and holds the proposed name: replace it.
    xdotool key ctrl+a
    xdotool type --delay 20 "$(winpath "$log")"
    xdotool key Return
    sleep 2
  else
    fail "log ($mode): no save dialog"
  fi
  xdotool windowfocus --sync "$main" 2>/dev/null
  xdotool key alt+F4
  if ! wait_end "$pid" 30; then
    fail "window ($mode): did not close on Alt+F4"
  elif [ "$ended" -ne 0 ]; then
    fail "window ($mode): ended with status $ended"
  fi

  want="$work/scan-$mode.txt"
  (cd "$bin" && wine ./twinnow-scan.exe --quiet -- "$folder" 2>/dev/null) | tr -d '\r' >"$want"
  if [ "$mode" = 9x ]; then
    wine reg delete "$appKey" /f >/dev/null 2>&1
  fi
  if [ ! -f "$log" ]; then
    fail "log ($mode): the save dialog wrote no log"
  elif ! grep -q '^>' "$want"; then
    fail "log ($mode): twinnow-scan.exe found no duplicate set"
  elif ! diff -u "$want" <(tr -d '\r' <"$log") >"$work/log-$mode.diff"; then
    fail "log ($mode): the window's log differs from twinnow-scan's lines (see $work/log-$mode.diff)"
  else
    ok "window ($mode): typed, added, ran and saved a log that matches twinnow-scan"
  fi
done

# Without the MD5 module: the message box alone, and the program ends after OK.
mkdir -p "$work/alone"
cp "$bin/twinnow.exe" "$work/alone/"
(cd "$work/alone" && exec wine ./twinnow.exe) >/dev/null 2>&1 &
pid=$!
if ! box=$(wait_window '^Twinnow$' 90); then
  fail "missing module: no message box"
  kill "$pid" 2>/dev/null
else
  shown=$(xdotool search --onlyvisible --name '^Twinnow v' 2>/dev/null | head -1)
  sleep 0.5
  xdotool windowfocus --sync "$box"
  xdotool key Return
  if [ -n "$shown" ]; then
    fail "missing module: the main window was shown"
  elif ! wait_end "$pid" 30; then
    fail "missing module: the program did not end after OK"
  elif [ "$ended" -eq 0 ]; then
    fail "missing module: the program ended with status 0"
  else
    ok "missing module: the message box, no window, and the end after OK"
  fi
fi
exit "$failed"
