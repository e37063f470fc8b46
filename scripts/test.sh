#!/usr/bin/env bash
# Installs what is missing, builds every configuration once and runs every check on it: the
# native build's tests, the sanitizer build's tests and fuzz targets, then the Windows build's
# tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --windows

# Native build (GCC, Release, warnings as errors): the programs and all tests.
"$root/scripts/build.sh" -DTWINNOW_WERROR=ON
export QT_QPA_PLATFORM=offscreen
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")
"$root/scripts/test-install.sh"

# Clang build under ASan and UBSan: every test with leak checking, then each fuzz target.
"$root/scripts/test-sanitize.sh"

# Windows build (MinGW) under Wine, and the native-versus-Wine scan comparison.
"$root/scripts/test-windows.sh"
