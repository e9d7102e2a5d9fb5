#!/usr/bin/env bash
# The program as a screen reader meets it, through the desktop's accessibility bus (AT-SPI):
# a11y.sh CASE. Cases: bare (no window manager), openbox (under a real one).

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUS_PID=""
ATSPI_PID=""
WM_PID=""

# A session bus of the case's own, with the accessibility bus beside it, as a desktop session
# has them.
start_bus() {
    need dbus-daemon
    local launcher=/usr/libexec/at-spi-bus-launcher
    [[ -x $launcher ]] || fail "$launcher is missing; run scripts/install-deps (Debian package at-spi2-core)"
    "${PYTHON:-python3}" -c 'import pyatspi' 2>/dev/null ||
        fail "pyatspi is missing; run scripts/install-deps (Debian package python3-pyatspi)"
    local answer
    answer=$(dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1) ||
        fail "cannot start a session bus"
    export DBUS_SESSION_BUS_ADDRESS=${answer%%$'\n'*}
    BUS_PID=${answer##*$'\n'}
    "$launcher" --launch-immediately >"$WORK/atspi.log" 2>&1 &
    ATSPI_PID=$!
    # The launcher announces the accessibility bus on the root window once it runs.
    local deadline=$(($(now_ms) + 10000))
    until xprop -root AT_SPI_BUS 2>/dev/null | grep -q 'unix:'; do
        (($(now_ms) > deadline)) && fail "the accessibility bus did not come up"
        sleep 0.05
    done
    log "session bus $DBUS_SESSION_BUS_ADDRESS, accessibility bus up"
}

stop_bus() {
    [[ -n $WM_PID ]] && kill -TERM "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    # The launcher takes its accessibility bus and registry with it.
    [[ -n $ATSPI_PID ]] && kill -TERM "$ATSPI_PID" 2>/dev/null && wait "$ATSPI_PID" 2>/dev/null
    [[ -n $BUS_PID ]] && kill -TERM "$BUS_PID" 2>/dev/null
    WM_PID="" ATSPI_PID="" BUS_PID=""
}

# The buses and the window manager go first, then lib.sh's cleanup with the case's status.
stop_all() {
    local status=$?
    stop_bus
    (exit "$status")
    cleanup
}

# Openbox with its stock settings and a home of its own, up once it has claimed the screen.
start_openbox() {
    need openbox
    mkdir -p "$WORK/wm-home"
    HOME=$WORK/wm-home XDG_CONFIG_HOME=$WORK/wm-home/.config XDG_CACHE_HOME=$WORK/wm-home/.cache \
        openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    local deadline=$(($(now_ms) + 10000))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        (($(now_ms) > deadline)) && fail "openbox did not start"
        kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended: $(tail -3 "$WORK/openbox.log")"
        sleep 0.05
    done
    export KOJIBAN_WM=openbox
    log "openbox running"
}

read_as_screen_reader() {
    local wm=$1
    setup "a11y-$wm"
    trap stop_all EXIT
    start_bus
    [[ $wm == openbox ]] && start_openbox
    start kojiban "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" \
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"
    "${PYTHON:-python3}" "$(dirname "${BASH_SOURCE[0]}")/screen_reader.py" "$WORK/heard.txt" \
        "$WORK/urls.log" || fail "the screen reader's walk: $(tail -n 30 "$WORK/heard.txt")"
    cp "$WORK/heard.txt" "$E2E_SHOTS/a11y-$wm.txt"
    wait_exit kojiban # the walk ends with the closing screen's Exit
}

case_bare() { read_as_screen_reader bare; }
case_openbox() { read_as_screen_reader openbox; }

name=${1:?usage: a11y.sh CASE}
"case_${name//-/_}"
