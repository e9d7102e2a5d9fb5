#!/bin/sh
# Renders the program icon's raster sizes from assets/icon/kojiban.svg (the 32-pixel picture is
# the one the SVG traces, and stays as drawn). Needs librsvg2-bin. Commit what it writes; the
# test assets_icon_renders checks that they still match the SVG.
set -eu
icons=$(cd "$(dirname "$0")/../assets/icon" && pwd)
for size in 16 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" -o "$icons/kojiban-$size.png" "$icons/kojiban.svg"
done
cp "$icons/kojiban-64.png" "$icons/kojiban-32@2x.png"
