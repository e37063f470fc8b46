#!/usr/bin/env bash
# Renders the program's SVG icon into the PNG sizes that are installed beside it. The PNGs are
# committed, so only a changed SVG needs this (rsvg-convert: apt-get install librsvg2-bin).
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$icons/org.twinnow.Twinnow.svg" \
    -o "$icons/org.twinnow.Twinnow-$size.png"
done
