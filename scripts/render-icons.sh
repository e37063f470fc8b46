#!/usr/bin/env bash
# Renders the program's SVG icon into the PNG sizes that are installed beside it. The PNGs are
# committed, so only a changed SVG needs this (rsvg-convert: apt-get install librsvg2-bin), as
# does the .ico of the Windows program, made from them.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$icons/org.twinnow.Twinnow.svg" \
    -o "$icons/org.twinnow.Twinnow-$size.png"
done
# The Windows program's icon holds the sizes Windows picks from (convert: imagemagick).
convert "$icons"/org.twinnow.Twinnow-{16,24,32,48,64,256}.png "$icons/org.twinnow.Twinnow.ico"
