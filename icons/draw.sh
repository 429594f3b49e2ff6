#!/usr/bin/env bash
# Draws Tolvo's icons (a hopper that takes in files) with ImageMagick and writes the five files of
# the icon list. Run it again after changing the drawing, and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert   # ImageMagick itself, whatever else is first on PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 512 by 512 master: rounded dark tile, three files above a hopper, a short spout below.
"$im" -size 512x512 xc:none \
  -fill '#17324d' -draw 'roundrectangle 16,16 495,495 96,96' \
  -fill '#f2a33a' -stroke '#17324d' -strokewidth 6 \
  -draw 'roundrectangle 118,78 206,188 14,14' \
  -draw 'roundrectangle 212,58 300,168 14,14' \
  -draw 'roundrectangle 306,78 394,188 14,14' \
  -stroke none -fill '#e8eef5' \
  -draw 'polygon 84,214 428,214 296,360 296,430 216,430 216,360' \
  -fill '#17324d' -draw 'rectangle 236,376 276,414' \
  "$work/master.png"

png() { "$im" "$work/master.png" -filter Lanczos -resize "$1x$1" -strip -define png:exclude-chunks=date,time "PNG32:$2"; }
png 32 32x32.png
png 128 128x128.png
png 256 128x128@2x.png
png 512 icon.png
"$im" "$work/master.png" -strip -define icon:auto-resize=256,48,32,16 icon.ico
