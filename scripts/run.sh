#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program. Without a display it says
# so and scans the current folder with twinnow-scan instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# A local X display (":N") whose server socket is gone counts as none: Qt would only abort.
display=${DISPLAY:-}
if [[ "$display" =~ ^:([0-9]+)(\.[0-9]+)?$ ]] && [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  display=
fi
if [ -z "$display" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found: scanning the current folder with twinnow-scan instead." >&2
  exec "$root/build/bin/twinnow-scan" "$PWD"
fi
exec "$root/build/bin/twinnow" "$@"
