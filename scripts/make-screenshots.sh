#!/usr/bin/env bash
# Retakes the README's pictures, docs/main-window.png and docs/reading.png, from the built
# program in a private Xvfb, as the end-to-end tests see it. The stone drawn is the luck of the
# run. Usage: make-screenshots.sh PROGRAM XWIN LAYOUT DOCS_FOLDER
set -u
docs=$(cd "$4" && pwd)
# shellcheck disable=SC2034 # read by the library
KOJIBAN=$1 XWIN=$2 LAYOUT=$3 E2E_SHOTS=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-shots.XXXXXX")
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"
read_layout

# take NAME ID: once the window has settled, with the pointer away from it.
take() {
    xdotool mousemove 0 0
    sleep 0.5
    local shot
    shot=$(screenshot "$1" "$2") || fail "cannot capture $2"
    cp "$shot" "$docs/$1.png"
    log "docs/$1.png: $(identify -format '%wx%h' "$docs/$1.png")"
}

setup screenshots
start kojiban
main=$(window frmMain)
bar=$(menu_bar_height "$main")
expect_idle "$main" "$bar" idle
take main-window "$main"
result=$(reading "$main" "$bar")
take reading "$result"
kill_copy kojiban TERM
rm -rf "$E2E_SHOTS"
