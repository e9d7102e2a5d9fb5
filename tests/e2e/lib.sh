# Shared by the end-to-end scripts: an X server of the case's own, a private home for the
# program, a stand-in browser, and the few moves a user makes.
#
# Needs from the caller's environment: KOJIBAN (the program), XWIN (the X helper),
# E2E_SHOTS (where screenshots go), and for read_layout LAYOUT (the layout tool). Each case runs
# in its own Xvfb with its own settings.

set -u -o pipefail

: "${KOJIBAN:?KOJIBAN must name the built program}"
: "${XWIN:?XWIN must name the xwin helper}"
: "${E2E_SHOTS:=${TMPDIR:-/tmp}/e2e-screenshots}"

CASE=""
WORK=""
XVFB_PID=""
declare -A PIDS=()   # name -> pid of each copy of the program started
START_WRAP=()        # a command that execs the program, e.g. to set limits first
URL_MARK=0
TYPED_CHARACTERS='ëŁ½日本'
SCREEN_W=1280
SCREEN_H=1024
WM_SESSION=""        # the window manager's session, when the case runs under one
WM_NAME=""

log() { printf '[%s %s] %s\n' "$CASE" "$(date +%T.%3N)" "$*"; }

fail() {
    printf '[%s] FAIL: %s\n' "$CASE" "$*" >&2
    screenshot "failure" root >/dev/null 2>&1 || true
    "$XWIN" list >&2 2>/dev/null || true
    # From inside $(...) the case itself must end too.
    [[ $BASHPID != "$$" ]] && kill -USR1 "$$"
    exit 1
}

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            fail "$tool is missing; run scripts/install-deps (Debian packages xvfb xdotool x11-utils imagemagick)"
    done
}

# Milliseconds since the epoch, without a fork.
now_ms() {
    local t=${EPOCHREALTIME/./}
    echo $((10#${t:0:-3}))
}

cleanup() {
    local status=$?
    local name
    for name in "${!PIDS[@]}"; do
        kill -KILL "${PIDS[$name]}" 2>/dev/null
    done
    stop_wm
    [[ -n $XVFB_PID ]] && kill -TERM "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    if [[ -n $WORK && -d $WORK ]]; then
        if ((status == 0)); then
            chmod -R u+rwX "$WORK" 2>/dev/null
            rm -rf "$WORK"
        else
            printf '[%s] kept %s for a look\n' "$CASE" "$WORK" >&2
            for name in "$WORK"/*.log; do
                [[ -s $name ]] && printf -- '--- %s\n%s\n' "$name" "$(tail -n 20 "$name")" >&2
            done
        fi
    fi
    exit "$status"
}

# Starts Xvfb on the first free display from :100 on and makes the case's private folders.
setup() {
    CASE=$1
    need Xvfb xdotool import convert xprop
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    trap 'exit 1' USR1
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-e2e-$CASE.XXXXXX")
    mkdir -p "$WORK/home" "$WORK/config" "$WORK/run" "$WORK/bin" "$E2E_SHOTS"
    chmod 700 "$WORK/run"
    # The system places of the instance lock, the case's own: cases run side by side.
    mkdir -p -m 1777 "$WORK/root/tmp"
    cat >"$WORK/bin/xdg-open" <<EOF
#!/bin/sh
# Stands in for the browser: notes the URL.
ulimit -S -f unlimited 2>/dev/null
printf '%s\n' "\$*" >>"$WORK/urls.log"
EOF
    chmod +x "$WORK/bin/xdg-open"
    : >"$WORK/urls.log"
    BIN_DIR=$WORK/bin

    local n ready
    for ((n = 100; n < 400; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        : >"$WORK/displayfd"
        Xvfb ":$n" -nolisten tcp -noreset -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -displayfd 3 \
            3>"$WORK/displayfd" >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        ready=""
        for _ in $(seq 200); do
            if [[ -s $WORK/displayfd ]]; then
                ready=1
                break
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        if [[ -n $ready ]]; then
            export DISPLAY=":$n"
            log "Xvfb on $DISPLAY"
            # Every character the cases type gets a key before the program starts (see xwin).
            "$XWIN" keysyms "$TYPED_CHARACTERS" || fail "cannot extend the keymap"
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    done
    fail "no free display for Xvfb"
}

# session_environment: fills the caller's `environment` with what the session gives a copy it
# starts. Only what the program needs: no desktop that would pick another URL handler than
# xdg-open, no offscreen platform from `make test`, and no session bus (so no portal).
# "No bus" must be said: with the variable unset, the bus library would launch a bus of its
# own through dbus-launch and leave its address in the home folder. A case that needs a bus
# passes its own DBUS_SESSION_BUS_ADDRESS, which wins over this one. A session of another kind
# (wayland.sh) defines its own.
session_environment() {
    environment=(
        "DISPLAY=$DISPLAY" "HOME=$WORK/home" "XDG_CONFIG_HOME=$WORK/config"
        "XDG_RUNTIME_DIR=$WORK/run" "KOJIBAN_TEST_ROOT=$WORK/root" "PATH=$BIN_DIR:/usr/bin:/bin"
        "QT_QPA_PLATFORM=xcb"
        "LANG=C.UTF-8" "XDG_CURRENT_DESKTOP=X-Generic" "DBUS_SESSION_BUS_ADDRESS=disabled:"
    )
}

# start NAME [ENV=VALUE...]: starts a copy of the program in the background with the case's
# private home; settings such as PATH may be overridden.
start() {
    local name=$1
    shift
    local -a environment
    session_environment
    local variable
    for variable in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        [[ -n ${!variable:-} ]] && environment+=("$variable=${!variable}")
    done
    env -i "${environment[@]}" "$@" "${START_WRAP[@]}" "$KOJIBAN" >"$WORK/$name.log" 2>&1 &
    PIDS[$name]=$!
    log "started $name (pid ${PIDS[$name]})${*:+ with $*}"
}

alive() { kill -0 "${PIDS[$1]}" 2>/dev/null; }

# wait_exit NAME [MS]: waits for the copy to end and checks it ended with status 0.
wait_exit() {
    local name=$1 ms=${2:-10000}
    local pid=${PIDS[$name]}
    local deadline=$(($(now_ms) + ms))
    while kill -0 "$pid" 2>/dev/null; do
        (($(now_ms) > deadline)) && fail "$name is still running ${ms} ms later"
        sleep 0.02
    done
    wait "$pid"
    local status=$?
    unset "PIDS[$name]"
    sanitizer_clean "$name"
    ((status == 0)) || fail "$name ended with status $status, not 0"
    log "$name ended with status 0"
}

# Sanitized builds must stay silent.
sanitizer_clean() {
    if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$WORK/$1.log"; then
        fail "sanitizer report from $1: $(grep -m3 -E 'Sanitizer|runtime error' "$WORK/$1.log")"
    fi
}

kill_copy() { # kill_copy NAME SIGNAL
    local pid=${PIDS[$1]}
    kill -"$2" "$pid"
    wait "$pid" 2>/dev/null
    unset "PIDS[$1]"
    log "killed $1 with SIG$2"
}

# window ROLE [MS]: the id of the visible window with that role; fails after MS.
window() {
    local id
    id=$("$XWIN" wait "${2:-10000}" "role=$1") || fail "no $1 window within ${2:-10000} ms"
    echo "$id"
}

# message_box [MS] [SEL...]: the id of the visible message box (title exactly "Kojiban").
message_box() {
    local ms=${1:-10000}
    (($# > 0)) && shift
    local id
    id=$("$XWIN" wait "$ms" title=Kojiban "$@") || fail "no message box within $ms ms"
    echo "$id"
}

shown() { "$XWIN" find "$@" >/dev/null; }
count() { "$XWIN" find "$@" 2>/dev/null | wc -l; }

expect_gone() { # expect_gone MS SEL...
    local ms=$1
    shift
    "$XWIN" gone "$ms" "$@" || fail "still visible after $ms ms: $*"
}

# No window of the program may be left on the screen.
expect_no_window() {
    local left
    left=$("$XWIN" list)
    [[ -z $left ]] || fail "windows left on the screen: $left"
}

pid_of() { "$XWIN" list | awk -v id="$1" '$1 == id { print $2 }'; }

geometry() { # geometry ID -> "x y w h"
    "$XWIN" list | awk -v id="$1" '$1 == id { print $4, $5, $6, $7 }'
}

# Under a window manager a window gets the keyboard the way a user gives it, through the
# manager (_NET_ACTIVE_WINDOW); with none there is no one to ask.
focus() {
    if [[ -n $WM_SESSION ]]; then
        "$XWIN" activate "$1" || fail "$WM_NAME did not activate $1"
    else
        xdotool windowfocus --sync "$1" || fail "cannot focus $1"
    fi
}

# The closing screen comes up without taking the focus; a window manager would hand it over
# on the first click, before the click reaches a field. There is none here, so do it first.
activate() { focus "$1"; }

keys() { # keys ID KEY...
    focus "$1"
    shift
    xdotool key "$@"
}

type_text() { # type_text ID TEXT: types as a keyboard would, one character after another
    local keys
    keys=$("$XWIN" keys "$2") || fail "cannot type '$2'"
    focus "$1"
    # shellcheck disable=SC2086 # one keysym a word
    xdotool key --delay 15 $keys
}

click() { # click ID X Y: a left click at a point of the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Menus: menu ID ALT_KEY ITEM_KEY opens a menu with its access key and picks an item.
menu() {
    keys "$1" "alt+$2"
    "$XWIN" wait 3000 popup >/dev/null || fail "menu alt+$2 did not open"
    xdotool key "$3"
    expect_gone 3000 popup
}

close_box() { "$XWIN" close "$1" || fail "cannot send WM_DELETE_WINDOW to $1"; }

# Height of the menu bar above the black client area of the main and result windows: the
# first black row in the window's right-hand column, where the bar is empty.
menu_bar_height() {
    local file=$WORK/menubar.png
    import -window "$1" "$file" 2>/dev/null || fail "cannot capture $1"
    local w
    read -r _ _ w _ <<<"$(geometry "$1")"
    convert "$file" -crop "1x80+$((w - 3))+0" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 + $4 + $5 == 0 { print NR - 2; exit }'
}

# screenshot NAME [ID|root]: saves <case>-<name>.png under E2E_SHOTS, cropped to the window.
screenshot() {
    local file=$E2E_SHOTS/$CASE-$1.png
    import -window "${2:-root}" "$file" 2>/dev/null || return 1
    echo "$file"
}

# pixels FILE X Y W H KIND: how many pixels of the rectangle are KIND (red or lit).
pixels() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 txt:- |
        awk -F'[(),]' -v kind="$6" '
            NR == 1 { next }
            { r = $3; g = $4; b = $5 }
            kind == "red" && r >= 200 && g <= 80 && b <= 80 { n++ }
            kind == "lit" && r + g + b > 90 { n++ }
            END { print n + 0 }'
}

# URLs handed to the browser, one a line.
url_mark() { URL_MARK=$(wc -l <"$WORK/urls.log"); }
new_urls() { tail -n +$((URL_MARK + 1)) "$WORK/urls.log"; }

await_url() { # await_url WHAT: waits up to five seconds for a URL since the mark
    local deadline=$(($(now_ms) + 5000))
    until [[ -n $(new_urls) ]]; do
        (($(now_ms) > deadline)) && fail "$1: no URL reached the browser"
        sleep 0.02
    done
}

# expect_urls WHAT URL...: exactly these URLs (in any order) since the last mark, then marks.
# Waits for the stand-in browser, then a little longer, so that a second hand-over shows.
expect_urls() {
    local what=$1
    shift
    local want=$# deadline=$(($(now_ms) + 5000))
    while (($(new_urls | wc -l) < want && $(now_ms) < deadline)); do
        sleep 0.02
    done
    sleep 0.3
    local got expected
    got=$(new_urls | sort)
    expected=$( (($# > 0)) && printf '%s\n' "$@" | sort)
    [[ $got == "$expected" ]] ||
        fail "$what: expected URLs [${expected//$'\n'/ }], got [${got//$'\n'/ }]"
    url_mark
}

SITE_ROOT=${SITE_ROOT:-https://www.orbelune.example}
page() { echo "$SITE_ROOT/kojiban/ssd.php?page=$1"; }

conf_file() { echo "$WORK/config/kojiban/kojiban.conf"; }

# write_duration DATE-TEXT: the reminder's stored date, as the program writes it.
write_duration() {
    mkdir -p "$WORK/config/kojiban"
    printf '[Settings]\nDuration=%s\n' "$1" >"$(conf_file)"
}

stored_duration() { sed -n 's/^Duration=//p' "$(conf_file)" 2>/dev/null; }

days_from_today() { date -d "$1 days" +%Y-%m-%dT%H:%M:%S; }

# read_layout: where the windows put the controls the cases click or look at, in pixels of the
# client area (below the menu bar, if any), and the client areas' sizes, as the program's own
# windows have them: PIC_KANJI=(X Y), PIC_KANJI_RECT=(X Y W H), MAIN_CLIENT=(W H) and so on
# (the names are those printed by $LAYOUT, the kojiban_layout tool). Called by the scripts that
# click, before setup.
read_layout() {
    : "${LAYOUT:?LAYOUT must name the layout tool (kojiban_layout)}"
    local layout
    layout=$("$LAYOUT") || {
        printf 'the layout tool %s failed\n' "$LAYOUT" >&2
        exit 1
    }
    [[ -n $layout ]] || {
        printf 'the layout tool %s printed nothing\n' "$LAYOUT" >&2
        exit 1
    }
    eval "$layout"
}

# click_at ID MENU_BAR X Y: a click at a point of the client area.
click_at() { click "$1" "$3" $(($4 + $2)); }

# The program's own state checks, shared by the scripts.

# expect_client ID W H: the client area, below the menu bar, has this size; prints the bar's height.
expect_client() {
    local id=$1 want_w=$2 want_h=$3 x y w h bar
    read -r x y w h <<<"$(geometry "$id")"
    bar=$(menu_bar_height "$id")
    [[ -n $bar ]] || fail "no black client area found in $id"
    ((w == want_w && h - bar == want_h)) ||
        fail "client area of $id is ${w}x$((h - bar)) below a ${bar}-pixel menu bar, not ${want_w}x${want_h}"
    echo "$bar"
}

expect_centred() { # expect_centred ID
    local x y w h
    read -r x y w h <<<"$(geometry "$1")"
    local dx=$((2 * x + w - SCREEN_W)) dy=$((2 * y + h - SCREEN_H))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2)) ||
        fail "window $1 at $x,$y ${w}x$h is not centred on the ${SCREEN_W}x$SCREEN_H screen"
}

# expect_idle ID BAR NAME: the kanji picture shows and the "Please Wait" panel does not.
expect_idle() {
    local shot
    shot=$(screenshot "$3" "$1") || fail "cannot capture $1"
    local lit red
    lit=$(pixels "$shot" "${PIC_KANJI_RECT[0]}" $((PIC_KANJI_RECT[1] + $2)) "${PIC_KANJI_RECT[2]}" \
        "${PIC_KANJI_RECT[3]}" lit)
    red=$(pixels "$shot" "${PLEASE_WAIT_RECT[0]}" $((PLEASE_WAIT_RECT[1] + $2)) \
        "${PLEASE_WAIT_RECT[2]}" "${PLEASE_WAIT_RECT[3]}" red)
    ((lit > 1000)) || fail "$3: the kanji picture is not showing ($lit lit pixels)"
    ((red == 0)) || fail "$3: the Please Wait panel is showing ($red red pixels)"
}

# expect_waiting ID BAR NAME: within two seconds the panel shows in place of the picture.
expect_waiting() {
    local shot lit red deadline=$(($(now_ms) + 2000))
    while :; do
        shot=$(screenshot "$3" "$1") || fail "cannot capture $1"
        lit=$(pixels "$shot" "${PIC_KANJI_RECT[0]}" $((PIC_KANJI_RECT[1] + $2)) \
            "${PIC_KANJI_RECT[2]}" 70 lit)
        red=$(pixels "$shot" "${PLEASE_WAIT_RECT[0]}" $((PLEASE_WAIT_RECT[1] + $2)) \
            "${PLEASE_WAIT_RECT[2]}" "${PLEASE_WAIT_RECT[3]}" red)
        ((red >= 100 && lit < 50)) && return 0
        (($(now_ms) > deadline)) &&
            fail "$3: no Please Wait panel in place of the picture ($red red, $lit lit pixels)"
        sleep 0.05
    done
}

# reading MAIN BAR: clicks the kanji and waits for the result window; prints its id.
reading() {
    click_at "$1" "$2" "${PIC_KANJI[@]}"
    window frmDisplay 10000
}

# expect_nag: the closing screen is up, stays on top and has its size; prints its id.
expect_nag() {
    local nag x y w h
    nag=$(window frmNagScreen2 5000)
    read -r x y w h <<<"$(geometry "$nag")"
    ((w == NAG_CLIENT[0] && h == NAG_CLIENT[1])) ||
        fail "closing screen is ${w}x$h, not ${NAG_CLIENT[0]}x${NAG_CLIENT[1]}"
    xprop -id "$nag" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' ||
        fail "closing screen does not ask to stay on top: $(xprop -id "$nag" _NET_WM_STATE)"
    echo "$nag"
}

# Window managers. start_wm NAME: starts openbox or xfwm4 on the case's display and waits until
# it has taken the screen; a case run under one fails when it does not come up.
start_wm() {
    local name=$1 expected
    local -a command
    case $name in
    openbox)
        need openbox
        command=(openbox --sm-disable)
        expected=Openbox
        ;;
    xfwm4)
        # xfwm4 reads its settings over D-Bus: a private session bus, which goes with it.
        need xfwm4 dbus-run-session
        command=(dbus-run-session -- xfwm4 --compositor=off --sm-client-disable)
        expected=Xfwm4
        ;;
    *) fail "unknown window manager '$name'" ;;
    esac
    mkdir -p "$WORK/wm/config" "$WORK/wm/run"
    chmod 700 "$WORK/wm/run"
    # A session of its own, so that stop_wm ends the manager with all it started.
    env -i "DISPLAY=$DISPLAY" "HOME=$WORK/wm" "XDG_CONFIG_HOME=$WORK/wm/config" \
        "XDG_RUNTIME_DIR=$WORK/wm/run" "PATH=/usr/bin:/bin" NO_AT_BRIDGE=1 \
        setsid "${command[@]}" >"$WORK/wm.log" 2>&1 &
    WM_SESSION=$!
    local deadline=$(($(now_ms) + 15000))
    until [[ $("$XWIN" wm 2>/dev/null) == "$expected" ]]; do
        kill -0 "$WM_SESSION" 2>/dev/null || fail "$name ended at start: $(tail -n 5 "$WORK/wm.log")"
        (($(now_ms) > deadline)) && fail "$name did not take the screen within 15 s"
        sleep 0.05
    done
    WM_NAME=$expected
    log "window manager $WM_NAME (pid $WM_SESSION)"
}

stop_wm() {
    [[ -n $WM_SESSION ]] || return 0
    kill -TERM -- "-$WM_SESSION" 2>/dev/null
    local _
    for _ in $(seq 40); do
        kill -0 -- "-$WM_SESSION" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL -- "-$WM_SESSION" 2>/dev/null
    wait "$WM_SESSION" 2>/dev/null
    WM_SESSION=""
}

# The window manager the case started is still the one in charge.
expect_wm() {
    [[ -z $WM_NAME ]] && return 0
    if ! kill -0 "$WM_SESSION" 2>/dev/null || [[ $("$XWIN" wm 2>/dev/null) != "$WM_NAME" ]]; then
        fail "$WM_NAME is no longer running"
    fi
}

# expect_active ID [MS]: the window has the keyboard within MS, as the window manager says
# (with none: the X server's input focus).
expect_active() {
    local deadline=$(($(now_ms) + ${2:-3000})) active
    while :; do
        active=$("$XWIN" active)
        [[ $active == "$1" ]] && return 0
        (($(now_ms) > deadline)) && fail "$1 does not have the keyboard; $active has it"
        sleep 0.02
    done
}

# expect_above UPPER LOWER: in the stacking order the window manager reports.
expect_above() {
    local order
    order=$("$XWIN" stacking)
    awk -v a="$1" -v b="$2" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia && ib && ia > ib) }' \
        <<<"$order" || fail "$1 is not above $2; bottom to top: ${order//$'\n'/ }"
}

# expect_owned BOX OWNER: the box is transient for the window that raised it.
expect_owned() {
    xprop -id "$1" WM_TRANSIENT_FOR | grep -q "# $2\$" ||
        fail "$1 does not belong to $2: $(xprop -id "$1" WM_TRANSIENT_FOR)"
}

# expect_frame_centred ID: the window with the frame the window manager drew around it lies
# centred on the screen within 3 px (with no window manager there is no frame), at the latest
# two seconds after it appeared: the frame is known only once the window is up.
expect_frame_centred() {
    local x y w h l r t b dx dy deadline=$(($(now_ms) + 2000))
    while :; do
        read -r l r t b <<<"$("$XWIN" frame "$1")"
        read -r x y w h <<<"$(geometry "$1")"
        dx=$((2 * (x - l) + w + l + r - SCREEN_W)) dy=$((2 * (y - t) + h + t + b - SCREEN_H))
        if ((dx >= -6 && dx <= 6 && dy >= -6 && dy <= 6)) && [[ -z $WM_NAME || $l$r$t$b != 0000 ]]; then
            return 0
        fi
        if (($(now_ms) > deadline)); then
            [[ -n $WM_NAME && $l$r$t$b == 0000 ]] && fail "$WM_NAME reports no frame around $1"
            fail "the frame of $1 ($((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))) is not centred on the screen"
        fi
        sleep 0.05
    done
}
