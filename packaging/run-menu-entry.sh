#!/usr/bin/env bash
# Starts a menu entry's command from an unpacked package as a desktop session would, with the
# session's PATH laid over the package's root, in an X server of its own, and waits for the
# main window: mapped, of the process started, and offering its icon in every size.
# Usage: run-menu-entry.sh ROOT EXEC
# Needs Xvfb (xvfb), xdotool, xprop and xwininfo (x11-utils).
set -uo pipefail

root=$1 exec_line=$2
main_role=mainWindow

work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-menu-entry.XXXXXX")
xvfb_pid="" program_pid=""
cleanup() {
    [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

log() { printf '[menu entry %s] %s\n' "$(date +%T.%3N)" "$*"; }
fail() {
    printf '[menu entry] FAIL: %s\n' "$*" >&2
    if [[ -s $work/program.log ]]; then
        printf -- '--- the program said:\n%s\n' "$(tail -n 20 "$work/program.log")" >&2
    fi
    exit 1
}

for tool in Xvfb xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps"
done
[[ $exec_line != *%* && $exec_line != *' '* ]] ||
    fail "Exec=$exec_line: a command with arguments or field codes is not expected"

# The session's PATH, each folder within the package, behind a stand-in browser that only
# notes what it is given.
mkdir -p "$work/bin" "$work/home" "$work/config" "$work/run"
# The instance lock's system places, the run's own, so that a copy already running on this
# machine does not refuse it.
mkdir -p "$work/root/tmp" && chmod 1777 "$work/root/tmp"
chmod 700 "$work/run"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/urls.log"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
path=$work/bin
for dir in /usr/local/bin /usr/bin /bin /usr/local/games /usr/games; do
    path+=:$root$dir
done
# The program must come from the package, not from the machine.
found=$(PATH=$path command -v "$exec_line") || fail "Exec=$exec_line: no such program in the package"
[[ $found == "$root"/* ]] || fail "Exec=$exec_line runs $found, not a program of the package"
log "Exec=$exec_line is $found"

# Xvfb on a free display chosen at random well above the first few, which a Weston of another
# test may be taking for XWayland; it writes the number to the descriptor given once it listens.
for _ in $(seq 10); do
    display=$((RANDOM % 29900 + 100))
    : >"$work/displayfd"
    Xvfb ":$display" -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" \
        >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [[ -s $work/displayfd ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ -s $work/displayfd ]] && break
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
done
[[ -s $work/displayfd ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/displayfd")
export DISPLAY
log "Xvfb on $DISPLAY"

# A session's environment, no more: no desktop bus (so no portal), the X11 platform.
env -i DISPLAY="$DISPLAY" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/run" KOJIBAN_TEST_ROOT="$work/root" PATH="$path:/usr/bin:/bin" \
    QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS=disabled: \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
    "$exec_line" >"$work/program.log" 2>&1 &
program_pid=$!
log "started $exec_line (pid $program_pid)"

# The main window: a viewable window of that process (_NET_WM_PID) with the main window's role.
main=""
for _ in $(seq 400); do
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its main window showed"
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        if [[ $(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null) == *"= \"$main_role\"" ]]; then
            main=$id
            break 2
        fi
    done
    sleep 0.05
done
[[ -n $main ]] || fail "no $main_role window of the packaged program within 20 s"
log "main window $main: $(xwininfo -id "$main" | grep -E 'Absolute|Width|Height' | tr -s ' \n' ' ')"

# Task switchers and docks pick from the sizes the window offers; 16 to 256 pixels, all square.
sizes=$(xprop -len 4000000 -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' |
    sed 's/Icon (\([0-9]*\) x \([0-9]*\))/\1x\2/' | sort -n | tr '\n' ' ')
log "_NET_WM_ICON sizes: $sizes"
[[ $sizes == "16x16 32x32 48x48 64x64 128x128 256x256 " ]] ||
    fail "the main window offers the icon sizes [$sizes], not 16 to 256 pixels"
log "the packaged program brought up its main window"
