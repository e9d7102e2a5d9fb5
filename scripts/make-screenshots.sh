#!/usr/bin/env bash
# Retakes the README's pictures, docs/main-window.png and docs/reading.png, from the built
# program in an X server of its own. The stone drawn is the luck of the run.
# Usage: make-screenshots.sh PROGRAM DOCS_FOLDER
# Needs Xvfb (xvfb), xdotool, xprop (x11-utils) and import (imagemagick).
set -uo pipefail

program=$(realpath "$1")
docs=$(cd "$2" && pwd) || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-shots.XXXXXX")
xvfb_pid="" program_pid=""
cleanup() {
    [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    printf 'make-screenshots: %s\n' "$*" >&2
    [[ -s $work/program.log ]] && tail -n 20 "$work/program.log" >&2
    exit 1
}

for tool in Xvfb xdotool xprop import; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps"
done

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s $work/displayfd ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
done
[[ -s $work/displayfd ]] || fail "Xvfb gave no display within 10 s"
DISPLAY=:$(head -n 1 "$work/displayfd")
export DISPLAY

# A first run in a home of its own: no reminder, no second copy; links go nowhere.
mkdir -p "$work/bin" "$work/home" "$work/config" "$work/run"
chmod 700 "$work/run"
printf '#!/bin/sh\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
env -i DISPLAY="$DISPLAY" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/run" PATH="$work/bin:/usr/bin:/bin" QT_QPA_PLATFORM=xcb \
    LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# window ROLE: the id of the program's viewable window with that role, within 20 s.
window() {
    local id
    for _ in $(seq 400); do
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
        for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
            if [[ $(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null) == *"= \"$1\"" ]]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    fail "no $1 window within 20 s"
}

# take NAME ID: once the window has settled, with the pointer away from it.
take() {
    xdotool mousemove 0 0
    sleep 0.5
    import -window "$2" "$docs/$1.png" || fail "cannot capture $2"
    echo "docs/$1.png: $(identify -format '%wx%h' "$docs/$1.png")"
}

main=$(window mainWindow)
take main-window "$main"
# The kanji picture has the keyboard when the main window opens; Space asks for a reading.
xdotool windowfocus --sync "$main" key space
take reading "$(window resultWindow)"
