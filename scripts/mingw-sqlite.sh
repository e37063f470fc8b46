#!/usr/bin/env bash
# Makes the SQLite amalgamation (sqlite3.c and sqlite3.h) that the Windows build compiles in,
# from Debian's own sqlite3 source package (the release the Linux build links), in
# TWINNOW_SQLITE_DIR (default /usr/local/src/twinnow-sqlite3). The source comes through a
# deb-src list of the script's own, so the system's apt sources stay as they are; making the
# amalgamation needs tclsh. Does nothing when the amalgamation is there.
set -euo pipefail
dest=${TWINNOW_SQLITE_DIR:-/usr/local/src/twinnow-sqlite3}
[ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. /etc/os-release
cat >"$work/twinnow.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
mkdir -p "$work/lists/partial"
apt=(apt-get -qq -o APT::Sandbox::User=root -o Dir::Etc::SourceList="$work/twinnow.sources" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::Lists="$work/lists")
"${apt[@]}" update
(cd "$work" && "${apt[@]}" source --download-only sqlite3 2>/dev/null)
tar -xf "$work"/sqlite3_*.orig.tar.xz -C "$work"
mkdir "$work/build"
(cd "$work/build" && "$work"/sqlite3-*/configure --disable-tcl >/dev/null &&
  make sqlite3.c >/dev/null)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo install -d "$dest"
$sudo install -m 644 "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$dest"
echo "mingw-sqlite: the amalgamation is in $dest" >&2
