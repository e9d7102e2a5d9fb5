#!/bin/sh
# Builds the picture generator in a scratch folder and redraws everything under assets/, then
# renders the icon's sizes from assets/icon/kojiban.svg. Needs qt6-base-dev, fonts-noto-cjk
# and librsvg2-bin. Commit the pictures it writes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$root/scripts/make-pictures" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel >/dev/null
QT_QPA_PLATFORM=offscreen "$build/make-pictures" "$root/assets"
sh "$root/scripts/render-icons.sh"
