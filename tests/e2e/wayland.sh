#!/usr/bin/env bash
# The program in a Wayland session, in a headless Weston of its own: wayland.sh CASE
# Cases: xwayland (Weston with XWayland), native (Weston alone).

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TITLE="Kojiban v1.20"
SOCKET=kojiban-e2e
X_DISPLAY=""

# wayland_setup CASE [WESTON-OPTION...]: a private runtime folder and home, and Weston on them.
wayland_setup() {
    CASE=$1
    shift
    need weston Xwayland xdotool xprop
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    trap 'exit 1' USR1
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-e2e-$CASE.XXXXXX")
    mkdir -p "$WORK/home" "$WORK/config" "$WORK/run" "$WORK/bin"
    chmod 700 "$WORK/run"
    # The system places of the instance lock, the case's own: cases run side by side.
    mkdir -p -m 1777 "$WORK/root/tmp"
    # A desktop system makes the X sockets' folder at boot; Weston expects it, Xvfb makes its own.
    [[ -d /tmp/.X11-unix ]] || mkdir -m 1777 /tmp/.X11-unix 2>/dev/null
    # cleanup stops the session's server, whichever it is.
    env -i "XDG_RUNTIME_DIR=$WORK/run" "HOME=$WORK/home" PATH=/usr/bin:/bin \
        weston --backend=headless-backend.so --no-config --socket="$SOCKET" --idle-time=0 \
        --width="$SCREEN_W" --height="$SCREEN_H" --log="$WORK/weston.log" "$@" >"$WORK/weston-out.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$(($(now_ms) + 10000))
    until [[ -S $WORK/run/$SOCKET ]]; do
        kill -0 "$XVFB_PID" 2>/dev/null || fail "weston ended: $(tail -n 5 "$WORK/weston.log")"
        (($(now_ms) > deadline)) && fail "weston made no socket within 10 s"
        sleep 0.05
    done
    log "weston on $SOCKET (pid $XVFB_PID)"
}

# The X display Weston serves through XWayland; XWayland itself starts on the first client.
xwayland_display() {
    local deadline=$(($(now_ms) + 10000))
    until X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$WORK/weston.log") && [[ -n $X_DISPLAY ]]; do
        (($(now_ms) > deadline)) && fail "weston announced no X display within 10 s"
        sleep 0.05
    done
    log "XWayland on $X_DISPLAY"
}

# What a Wayland session gives the copies `start` starts: no X display unless a case gives one,
# no platform chosen; Wayland requests and events go to the copy's log.
session_environment() {
    # shellcheck disable=SC2034 # read by start
    environment=(
        "HOME=$WORK/home" "XDG_CONFIG_HOME=$WORK/config" "XDG_RUNTIME_DIR=$WORK/run"
        "KOJIBAN_TEST_ROOT=$WORK/root" "WAYLAND_DISPLAY=$SOCKET" "PATH=/usr/bin:/bin" "LANG=C.UTF-8"
        "XDG_SESSION_TYPE=wayland" "WAYLAND_DEBUG=1" "DBUS_SESSION_BUS_ADDRESS=disabled:"
    )
}

# wayland_titles NAME: the titles of the toplevels the copy has given content to, as its
# Wayland log shows them: a title set, the compositor's configure acknowledged, a buffer attached
# and committed to the toplevel's surface.
wayland_titles() {
    awk '
        # The n-th number in the text the last match found.
        function id(n,    parts) {
            split(substr($0, RSTART, RLENGTH), parts, /[^0-9]+/)
            return parts[n + 1]
        }
        match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+/) {
            surfaceOf[id(1)] = id(2)
        }
        match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+/) {
            xdgOf[id(2)] = id(1)
        }
        match($0, /xdg_toplevel@[0-9]+\.set_title\(/) {
            title = substr($0, RSTART + RLENGTH)
            sub(/^"/, "", title)
            sub(/"\)$/, "", title)
            xdg = xdgOf[id(1)]
            titleOf[surfaceOf[xdg]] = title
            xdgOfSurface[surfaceOf[xdg]] = xdg
        }
        match($0, /xdg_surface@[0-9]+\.ack_configure/) { acked[id(1)] = 1 }
        match($0, /wl_surface@[0-9]+\.attach\(wl_buffer@/) {
            w = id(1)
            if ((w in titleOf) && acked[xdgOfSurface[w]])
                attached[w] = 1
        }
        match($0, /wl_surface@[0-9]+\.commit\(\)/) {
            w = id(1)
            if (attached[w] && !(w in shown)) {
                shown[w] = 1
                print titleOf[w]
            }
        }
    ' "$WORK/$1.log"
}

# expect_wayland_window NAME [MS]: the copy maps its main window as a Wayland toplevel.
expect_wayland_window() {
    local ms=${2:-15000}
    local deadline=$(($(now_ms) + ms))
    until wayland_titles "$1" | grep -qxF "$TITLE"; do
        alive "$1" || fail "$1 ended before it showed its main window"
        (($(now_ms) > deadline)) &&
            fail "$1 mapped no Wayland toplevel \"$TITLE\" within $ms ms; it showed: $(wayland_titles "$1" | tr '\n' '|')"
        sleep 0.05
    done
    log "$1 mapped its main window as a Wayland toplevel"
}

# x_window NAME ROLE [MS]: the id of the copy's visible window of that role, titled as the
# program's windows are, on the XWayland display.
x_window() {
    local name=$1 role=$2 ms=${3:-20000} id deadline
    deadline=$(($(now_ms) + ms))
    while :; do
        for id in $(DISPLAY=$X_DISPLAY xdotool search --onlyvisible --name "^${TITLE//./\\.}\$" 2>/dev/null); do
            if DISPLAY=$X_DISPLAY xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= ${PIDS[$name]}\$" &&
                DISPLAY=$X_DISPLAY xprop -id "$id" WM_WINDOW_ROLE | grep -q "\"$role\""; then
                echo "$id"
                return 0
            fi
        done
        alive "$name" || fail "$name ended before it showed its $role window"
        (($(now_ms) > deadline)) && fail "no X window $role of $name on $X_DISPLAY within $ms ms"
        sleep 0.1
    done
}

# expect_asks_centred ID: the window asks the window manager for the middle of the screen.
# Weston's own X window manager places windows itself; desktops' window managers follow this.
expect_asks_centred() {
    local hints x y w h
    hints=$(DISPLAY=$X_DISPLAY xprop -id "$1" WM_NORMAL_HINTS)
    read -r x y <<<"$(sed -n 's/.*specified location: \([0-9-]*\), \([0-9-]*\).*/\1 \2/p' <<<"$hints")"
    read -r w h <<<"$(sed -n 's/.*specified size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")"
    [[ -n $x && -n $w ]] || fail "window $1 asks for no place: $hints"
    local dx=$((2 * x + w - SCREEN_W)) dy=$((2 * y + h - SCREEN_H))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
        fail "window $1 asks for $x,$y ${w}x$h, not the middle of the ${SCREEN_W}x$SCREEN_H screen"
}

case_xwayland() {
    wayland_setup xwayland --xwayland
    xwayland_display

    # Both displays, nothing chosen: the program is an X client, as on an X11 desktop. It is the
    # first X client, so XWayland starts for it.
    start chosen-nothing "DISPLAY=$X_DISPLAY"
    local id nag
    id=$(x_window chosen-nothing frmMain)
    log "main window $id on $X_DISPLAY"
    expect_asks_centred "$id"
    ! wayland_titles chosen-nothing | grep -q . ||
        fail "the program also made Wayland windows: $(wayland_titles chosen-nothing)"
    grep -q 'wl_display@1' "$WORK/chosen-nothing.log" &&
        fail "the program spoke Wayland though an X server was there"
    # Its close box brings the closing screen, which asks for the keyboard the user's window had
    # (a user time other than 0 goes with the activation request).
    DISPLAY=$X_DISPLAY "$XWIN" close "$id" || fail "cannot send WM_DELETE_WINDOW to $id"
    nag=$(x_window chosen-nothing frmNagScreen2 10000)
    expect_asks_centred "$nag"
    local deadline=$(($(now_ms) + 3000))
    until DISPLAY=$X_DISPLAY xprop -id "$nag" _NET_WM_USER_TIME | grep -q '= [1-9]'; do
        (($(now_ms) > deadline)) &&
            fail "the closing screen does not ask for the keyboard: $(DISPLAY=$X_DISPLAY xprop -id "$nag" _NET_WM_USER_TIME)"
        sleep 0.05
    done
    kill_copy chosen-nothing TERM

    # The user's choice stands.
    start chose-wayland "DISPLAY=$X_DISPLAY" QT_QPA_PLATFORM=wayland
    expect_wayland_window chose-wayland
    DISPLAY=$X_DISPLAY xdotool search --pid "${PIDS[chose-wayland]}" >/dev/null &&
        fail "with QT_QPA_PLATFORM=wayland the program made X windows"
    grep -q 'qt.qpa' "$WORK/chose-wayland.log" &&
        fail "Qt warned on Wayland: $(grep -m3 'qt.qpa' "$WORK/chose-wayland.log")"
    kill_copy chose-wayland TERM
    sanitizer_clean chosen-nothing
    sanitizer_clean chose-wayland
}

case_native() {
    wayland_setup native
    start first
    expect_wayland_window first
    kill_copy first TERM

    # A copy ended by the session at log-out leaves nothing that refuses the next start.
    start second
    expect_wayland_window second
    sleep 0.5
    alive second || fail "the second start ended"
    wayland_titles second | grep -qxF Kojiban &&
        fail "the second start showed a message box: $(grep -m1 'Kojiban"' "$WORK/second.log")"
    [[ $(wayland_titles second) == "$TITLE" ]] ||
        fail "the second start showed more than its main window: $(wayland_titles second | tr '\n' '|')"
    local file
    for file in first second; do
        grep -q 'qt.qpa' "$WORK/$file.log" &&
            fail "Qt warned on Wayland: $(grep -m3 'qt.qpa' "$WORK/$file.log")"
        sanitizer_clean "$file"
    done
    kill_copy second TERM
}

name=${1:?usage: wayland.sh CASE}
"case_${name//-/_}"
