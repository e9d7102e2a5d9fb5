#!/usr/bin/env bash
# The committed icon pictures are what the SVG renders to, pixel for pixel: the raster sizes
# were rendered from it, and the 32-pixel picture is the one it traces.
# Usage: icon_renders.sh ICON_FOLDER
set -uo pipefail
icons=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
for name in 16 32 48 64 128 256 32@2x; do
    size=${name/32@2x/64}
    rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" "$icons/kojiban.svg" || exit 1
    differing=$(compare -metric AE "$work/$size.png" "$icons/kojiban-$name.png" null: 2>&1)
    if [[ $differing != 0 ]]; then
        echo "FAIL: kojiban-$name.png differs from the SVG rendered at $size px in $differing pixels" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) && echo "every icon size matches kojiban.svg"
((failures == 0))
