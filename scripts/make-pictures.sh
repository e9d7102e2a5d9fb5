#!/bin/sh
# Builds the picture generator in a scratch folder and redraws everything under assets/.
# Needs qt6-base-dev and fonts-noto-cjk. Commit the pictures it writes.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$root/scripts/make-pictures" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel >/dev/null
QT_QPA_PLATFORM=offscreen "$build/make-pictures" "$root/assets"
