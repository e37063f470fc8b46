#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when missing.
# Usage: scripts/install-deps.sh [--windows] [--bench]
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libssl-dev libgtest-dev libgmock-dev
  libbenchmark-dev libxxhash-dev libsqlite3-dev liburing-dev xvfb xauth unicode-data clang libclang-rt-14-dev llvm
  desktop-file-utils appstream bash-completion man-db mandoc dpkg-dev file lintian x11-utils
  btrfs-progs xfsprogs e2fsprogs jq nodejs python3 perl)
windows=0
for arg in "$@"; do
  case "$arg" in
    --windows)
      packages+=(g++-mingw-w64-x86-64 wine wine64 xdotool imagemagick nsis tcl xz-utils)
      windows=1
      ;;
    --bench) packages+=(fdupes jdupes rdfind rmlint duff time) ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The Windows build's SQLite, for its hash cache: made from Debian's source package.
if [ $windows = 1 ]; then "$(dirname "$0")/mingw-sqlite.sh"; fi

