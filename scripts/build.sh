#!/usr/bin/env bash
# Configures and builds the native programs and tests into build/ (Release). Extra arguments go
# to the CMake configure step, e.g. -DTWINNOW_WERROR=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$root/build" -j"$(nproc)"
