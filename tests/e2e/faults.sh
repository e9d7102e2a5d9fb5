#!/usr/bin/env bash
# The program under faults of its surroundings and awkward timing: faults.sh CASE
# Cases: killed, same-instant, settings-unwritable, no-browser, leave-during-pause,
# about-during-pause, exit-paths, twenty-at-once, window-destroyed, display-lost, and the
# fault table below.

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
read_layout

# Start-up went on normally: the main window, and no message box on the way.
expect_plain_start() {
    local ms=${1:-10000} deadline main
    deadline=$(($(now_ms) + ms))
    until main=$("$XWIN" find role=frmMain); do
        shown title=Kojiban && fail "a message box showed at start-up"
        (($(now_ms) > deadline)) && fail "no main window within $ms ms"
        sleep 0.02
    done
    [[ $(count title=Kojiban) == 0 ]] || fail "a message box showed at start-up"
    echo "$main"
}

leave_and_exit() { # leave_and_exit NAME MAIN
    close_box "$2"
    local nag
    nag=$(expect_nag)
    keys "$nag" alt+x
    wait_exit "$1"
    expect_no_window
}

case_killed() {
    setup killed
    start idle
    window frmMain >/dev/null
    kill_copy idle KILL
    expect_gone 5000 role=frmMain
    start after-idle
    local main bar
    main=$(expect_plain_start)
    bar=$(menu_bar_height "$main")
    click_at "$main" "$bar" "${PIC_KANJI[@]}"
    expect_waiting "$main" "$bar" pause-before-kill
    kill_copy after-idle KILL
    expect_gone 5000 role=frmMain
    start after-pause
    main=$(expect_plain_start)
    leave_and_exit after-pause "$main"
}

case_same_instant() {
    setup same-instant
    local round mains boxes main_pid box_pid box loser winner
    mkfifo "$WORK/barrier"
    # Both copies block on the same pipe and go the moment it opens.
    # shellcheck disable=SC2016 # expanded by that shell
    START_WRAP=(bash -c 'read -r _ <"$KOJIBAN_BARRIER"; exec "$0"')
    for round in 1 2 3; do
        start "a$round" "KOJIBAN_BARRIER=$WORK/barrier"
        start "b$round" "KOJIBAN_BARRIER=$WORK/barrier"
        sleep 0.2
        echo go >"$WORK/barrier"
        "$XWIN" wait 10000 role=frmMain >/dev/null || fail "round $round: no main window"
        "$XWIN" wait 10000 title=Kojiban >/dev/null || fail "round $round: no message box"
        sleep 0.5 # room for a second window that should not come
        mains=$("$XWIN" find role=frmMain)
        boxes=$("$XWIN" find title=Kojiban)
        [[ $(wc -l <<<"$mains") == 1 ]] || fail "round $round: main windows: $mains"
        [[ $(wc -l <<<"$boxes") == 1 ]] || fail "round $round: message boxes: $boxes"
        main_pid=$(pid_of "$mains")
        box_pid=$(pid_of "$boxes")
        box=$boxes
        [[ $main_pid != "$box_pid" ]] || fail "round $round: one copy shows both"
        screenshot "round-$round" root >/dev/null
        if [[ $box_pid == "${PIDS[a$round]}" ]]; then
            loser=a$round winner=b$round
        else
            loser=b$round winner=a$round
        fi
        [[ $box_pid == "${PIDS[$loser]}" && $main_pid == "${PIDS[$winner]}" ]] ||
            fail "round $round: windows of unknown copies ($main_pid, $box_pid)"
        keys "$box" Return
        wait_exit "$loser"
        alive "$winner" || fail "round $round: the running copy ended"
        leave_and_exit "$winner" "$("$XWIN" find role=frmMain)"
        rm -f "$(conf_file)"
    done
}

# The fault table: each case puts one odd thing in the program's way before it starts, then
# the same checks follow (fault_case): the main window within 2 s with no question (or, where
# the fault must be reported, a message box and then the main window), resident memory under
# 64 MiB, a way out with status 0, the settings untouched byte for byte, a still-working guard
# against a second copy, and a normal start once the fault is gone.
declare -A FAULTS=(
    [settings-fifo]=fault_settings_fifo
    [settings-dev-zero]=fault_settings_dev_zero
    [settings-dev-urandom]=fault_settings_dev_urandom
    [settings-socket]=fault_settings_socket
    [settings-directory]=fault_settings_directory
    [settings-garbage]=fault_settings_garbage
    [settings-huge]=fault_settings_huge
    [settings-list]=fault_settings_list
    [settings-variant]=fault_settings_variant
    [settings-invalid]=fault_settings_invalid
    [settings-empty]=fault_settings_empty
    [settings-relative-xdg]=fault_settings_relative_xdg
    [lock-directory]=fault_lock_directory
    [lock-fifo]=fault_lock_fifo
    [lock-empty]=fault_lock_empty
    [lock-garbage]=fault_lock_garbage
    [lock-nowhere]=fault_lock_nowhere
)

# What a fault set-up may change beside the files: the program's environment and folder, the
# file that must stay as it was, whether a message box is the expected outcome, and what to
# remove to take the fault away again.
FAULT_ENV=()
FAULT_CWD=""
SETTINGS=""
FAULT_MESSAGE=""
FAULT_REMOVE=()
FAULT_FIRST_RUN=""

due_date() { days_from_today -30; }
due_date_line() { printf '\n[Settings]\nDuration=%s\n' "$(due_date)"; }
settings_text() { # settings_text LINE...: a settings file of these lines
    mkdir -p "$(dirname "$SETTINGS")"
    printf '%s\n' "$@" >"$SETTINGS"
}
# The lock in the shared place (the case's root has no runtime folder of the user), whose
# folder the program would make.
lock_path() {
    local folder=$WORK/root/tmp/kojiban-$(id -u)
    mkdir -p -m 700 "$folder"
    echo "$folder/kojiban.lock"
}

fault_settings_fifo() { mkfifo "$SETTINGS"; }
fault_settings_dev_zero() { ln -s /dev/zero "$SETTINGS"; }
fault_settings_dev_urandom() { ln -s /dev/urandom "$SETTINGS"; }
fault_settings_socket() {
    "$PYTHON" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$SETTINGS"
    [[ -S $SETTINGS ]] || fail "no socket made"
}
fault_settings_directory() {
    mkdir "$SETTINGS"
    due_date_line >"$SETTINGS/kojiban.conf"
}
fault_settings_garbage() {
    {
        head -c 3000 /dev/urandom
        printf '\0'
        due_date_line
        head -c 3000 /dev/urandom
    } >"$SETTINGS"
}
fault_settings_huge() {
    {
        due_date_line
        head -c 100M /dev/urandom
    } >"$SETTINGS"
}
# Values that are there but are not one plain text, each with a due date a careless reader
# would find; none may be taken for a first run and overwritten.
fault_settings_list() { settings_text '[Settings]' "Duration=$(due_date), x"; }
# A date as a typed value (QDate 2020-01-01), which a reader that takes any value as text
# would find due.
fault_settings_variant() { settings_text '[Settings]' 'Duration=@Variant(\0\0\0\xe\0\0%\x84\xe2)'; }
fault_settings_invalid() { settings_text '[Settings]' "Other=$(due_date)" 'Duration=@Invalid()'; }
fault_settings_empty() { settings_text '[Settings]' 'Duration='; }
# A relative XDG_CONFIG_HOME is ignored: the first run keeps its date in ~/.config, the next
# start reads it from there, and nothing lands in the current folder.
fault_settings_relative_xdg() {
    SETTINGS=$WORK/home/.config/kojiban/kojiban.conf
    FAULT_FIRST_RUN=1
    mkdir "$WORK/cwd"
    FAULT_CWD=$WORK/cwd
    FAULT_ENV=(XDG_CONFIG_HOME=config)
    FAULT_REMOVE=()
}
fault_lock_directory() {
    mkdir -p "$(lock_path)/inside"
    FAULT_REMOVE=("$(lock_path)")
}
fault_lock_fifo() {
    mkfifo "$(lock_path)"
    FAULT_REMOVE=("$(lock_path)")
}
fault_lock_empty() { : >"$(lock_path)"; }
fault_lock_garbage() { head -c 2000 /dev/urandom >"$(lock_path)"; }
# Nowhere to lock at all: the shared folder's lock path and the fallback folder are both in
# the way, so the user is told so, and the program starts all the same.
fault_lock_nowhere() {
    mkdir "$(lock_path)"
    mkdir -p "$WORK/home/.cache"
    : >"$WORK/home/.cache/kojiban"
    FAULT_MESSAGE=1
    FAULT_REMOVE=("$(lock_path)" "$WORK/home/.cache/kojiban")
}

# What lies at a path: the bytes of a file, the kind and identity of anything else.
fingerprint() {
    local path=$1
    if [[ -L $path ]]; then
        echo "link to $(readlink "$path")"
    elif [[ -f $path ]]; then
        # The inode too: a rewrite with the same bytes is a rewrite all the same.
        stat -c 'file %i' "$path"
        sha256sum <"$path"
    elif [[ -d $path ]]; then
        stat -c '%F %i' "$path"
        (cd "$path" && find . -printf '%p %y %s\n' | sort)
    elif [[ -e $path ]]; then
        stat -c '%F %i %s' "$path"
    else
        echo nothing
    fi
}

sanitized() { [[ ${KOJIBAN_SANITIZED:-OFF} == ON ]]; }

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

fault_case() {
    local name=$1
    setup "$name"
    SETTINGS=$(conf_file)
    FAULT_REMOVE=("$SETTINGS")
    if [[ $name == lock-* ]]; then
        # A fresh date, so that the settings take no part and must stay exactly as they are.
        settings_text '[Settings]' "Duration=$(date +%Y-%m-%dT%H:%M:%S)"
        FAULT_REMOVE=()
    else
        mkdir -p "$(dirname "$SETTINGS")"
    fi
    "${FAULTS[$name]}"
    local settings_before lock_before
    settings_before=$(fingerprint "$SETTINGS")
    lock_before=$(fingerprint "$(lock_path)")

    # Sanitizers slow the start several-fold, and their shadow memory counts as resident.
    local appear_ms=2000
    sanitized && appear_ms=8000
    local here=$PWD main box t0 rss
    if [[ -n $FAULT_CWD ]]; then
        cd "$FAULT_CWD" || fail "cannot enter $FAULT_CWD"
    fi
    t0=$(now_ms)
    start kojiban "${FAULT_ENV[@]}"
    cd "$here" || fail "cannot return to $here"
    if [[ -n $FAULT_MESSAGE ]]; then
        box=$(message_box "$appear_ms")
        log "message box after $(($(now_ms) - t0)) ms"
        screenshot message "$box" >/dev/null
        keys "$box" Return
        main=$(window frmMain 5000)
    else
        main=$(expect_plain_start "$appear_ms")
        log "main window after $(($(now_ms) - t0)) ms"
    fi
    screenshot started "$main" >/dev/null
    rss=$(rss_kib "${PIDS[kojiban]}")
    log "VmRSS $rss KiB"
    sanitized || ((rss < 64 * 1024)) || fail "resident memory $rss KiB, not under 64 MiB"
    sleep 0.3
    [[ $(count title=Kojiban) == 0 ]] || fail "a message box showed after start-up"

    # The guard still finds the running copy, wherever it had to keep its lock.
    if [[ -z $FAULT_MESSAGE ]]; then
        start second "${FAULT_ENV[@]}"
        box=$(message_box 10000 pid="${PIDS[second]}")
        keys "$box" Return
        wait_exit second
        alive kojiban || fail "the running copy ended"
    fi

    leave_and_exit kojiban "$main"
    if [[ -n $FAULT_FIRST_RUN ]]; then
        [[ $(sed -n 's/^Duration=//p' "$SETTINGS" 2>/dev/null) == "$(date +%Y-%m-%d)"T* ]] ||
            fail "the first run kept no date in $SETTINGS"
        # Read back from there at the next start: no second first run, no write.
        settings_before=$(fingerprint "$SETTINGS")
        cd "$FAULT_CWD" || fail "cannot enter $FAULT_CWD"
        start again "${FAULT_ENV[@]}"
        cd "$here" || fail "cannot return to $here"
        leave_and_exit again "$(expect_plain_start 5000)"
    fi
    [[ $(fingerprint "$SETTINGS") == "$settings_before" ]] ||
        fail "the settings changed: $(fingerprint "$SETTINGS")"
    # An empty or garbage file at the lock path simply serves as the lock.
    [[ $name == lock-empty || $name == lock-garbage ]] ||
        [[ $(fingerprint "$(lock_path)") == "$lock_before" ]] ||
        fail "the thing at the lock path changed: $(fingerprint "$(lock_path)")"
    if [[ -n $FAULT_CWD && -n $(ls -A "$FAULT_CWD") ]]; then
        fail "written into the current folder: $(ls -A "$FAULT_CWD")"
    fi

    # With the fault gone, a normal start.
    ((${#FAULT_REMOVE[@]} == 0)) || rm -rf "${FAULT_REMOVE[@]}"
    start next
    main=$(expect_plain_start 10000)
    leave_and_exit next "$main"
}

# The reminder is due but its date cannot be kept: the question comes, and Yes opens no page,
# since the next start would ask again.
case_settings_unwritable() {
    setup settings-unwritable
    write_duration "$(days_from_today -15)"
    chmod 444 "$(conf_file)"
    chmod 555 "$WORK/config/kojiban" "$WORK/config"
    local before
    before=$(sha256sum <"$(conf_file)")
    # Root writes through any mode, so a file size limit of nothing makes every write fail as
    # well; only the soft one, which the stand-in browser lifts again to take its notes.
    # shellcheck disable=SC2016 # expanded by that shell
    START_WRAP=(bash -c 'trap "" XFSZ; ulimit -S -f 0; exec "$0"')
    url_mark
    start kojiban
    local box main
    box=$(message_box 10000)
    screenshot question "$box" >/dev/null
    keys "$box" alt+y
    main=$(window frmMain)
    expect_urls "Yes with a date that cannot be kept"
    alive kojiban || fail "the program ended"
    [[ $(sha256sum <"$(conf_file)") == "$before" ]] || fail "the settings file changed"
    leave_and_exit kojiban "$main"
}

# Every link with no browser to hand the page to: nothing shows, the program carries on.
case_no_browser() {
    setup no-browser
    mkdir "$WORK/empty"
    BIN_DIR=$WORK/empty
    start kojiban
    local main bar windows
    main=$(window frmMain)
    bar=$(menu_bar_height "$main")
    windows=$("$XWIN" list)
    local item
    for item in o v u; do
        menu "$main" h "$item"
    done
    click_at "$main" "$bar" "${MAIN_FORUM[@]}"
    click_at "$main" "$bar" "${MAIN_BANNER[@]}"
    sleep 0.5
    screenshot after-links root >/dev/null
    [[ $("$XWIN" list) == "$windows" ]] || fail "the links changed the screen: $("$XWIN" list)"
    alive kojiban || fail "the program ended after the links"
    menu "$main" h a
    local about
    about=$(window frmAbout 5000)
    click "$about" "${ABOUT_HOME[@]}"
    click "$about" "${ABOUT_DETAILS[@]}"
    sleep 0.3
    shown role=frmAbout || fail "the About box went away"
    keys "$about" Escape
    expect_gone 3000 role=frmAbout
    local result
    result=$(reading "$main" "$bar")
    keys "$result" Escape
    local nag
    nag=$(expect_nag)
    windows=$("$XWIN" list)
    click "$nag" "${NAG_VISIT[@]}"
    click "$nag" "${NAG_SOFTWARES[@]}"
    sleep 0.5
    [[ $("$XWIN" list) == "$windows" ]] || fail "the closing screen's links changed the screen"
    alive kojiban || fail "the program ended after the closing screen's links"
    [[ ! -s $WORK/urls.log ]] || fail "a URL reached a browser: $(cat "$WORK/urls.log")"
    keys "$nag" alt+x
    wait_exit kojiban
    expect_no_window
}

# Leaving the main window during the pause abandons the reading: no result over the closing
# screen, by the File menu or by the close box.
case_leave_during_pause() {
    setup leave-during-pause
    local way main bar t0 nag
    for way in file-exit close-box; do
        start "$way"
        main=$(window frmMain)
        bar=$(menu_bar_height "$main")
        t0=$(now_ms)
        click_at "$main" "$bar" "${PIC_KANJI[@]}"
        expect_waiting "$main" "$bar" "pause-$way"
        case $way in
        file-exit) menu "$main" f x ;;
        close-box) close_box "$main" ;;
        esac
        nag=$(expect_nag)
        # Well past the end of the pause.
        while (($(now_ms) < t0 + 4500)); do
            shown role=frmDisplay && fail "$way: a result window came after leaving"
            sleep 0.05
        done
        shown role=frmNagScreen2 || fail "$way: the closing screen went away"
        ! shown role=frmMain || fail "$way: the main window came back"
        keys "$nag" alt+x
        wait_exit "$way"
        expect_no_window
    done
}

# The About box holds the pause while it is open; closed after the three seconds, the result
# follows at once.
case_about_during_pause() {
    setup about-during-pause
    start kojiban
    local main bar t0 about t_close t_result
    main=$(window frmMain)
    bar=$(menu_bar_height "$main")
    t0=$(now_ms)
    click_at "$main" "$bar" "${PIC_KANJI[@]}"
    menu "$main" h a
    about=$(window frmAbout 3000)
    while (($(now_ms) < t0 + 4000)); do
        shown role=frmDisplay && fail "the result window came while the About box was open"
        sleep 0.05
    done
    shown role=frmAbout || fail "the About box went away by itself"
    screenshot about-holds-the-pause root >/dev/null
    t_close=$(now_ms)
    keys "$about" Escape
    "$XWIN" wait 5000 role=frmDisplay >/dev/null || fail "no result window after the About box"
    t_result=$(now_ms)
    log "result window $((t_result - t_close)) ms after closing the About box"
    ((t_result - t_close <= 1000)) ||
        fail "the result window came $((t_result - t_close)) ms after the About box closed"
    expect_gone 3000 role=frmAbout
    ! shown role=frmMain || fail "the main window is still visible beside the result"
    keys "$(window frmDisplay)" alt+e
    keys "$(expect_nag)" alt+x
    wait_exit kojiban
    expect_no_window
}

# Every way out ends the process with status 0 and leaves no window behind.
case_exit_paths() {
    setup exit-paths
    local path leave quit main bar result rbar nag
    for path in main-close:nag-button main-file-exit:nag-close result-button:nag-alt-x \
        result-esc:nag-enter result-close:nag-space result-file-exit:nag-close \
        result-alt-e:nag-button; do
        leave=${path%%:*} quit=${path#*:}
        start "$path"
        main=$(window frmMain)
        bar=$(menu_bar_height "$main")
        case $leave in
        main-close) close_box "$main" ;;
        main-file-exit) menu "$main" f x ;;
        result-*)
            result=$(reading "$main" "$bar")
            rbar=$(menu_bar_height "$result")
            case $leave in
            result-button) click_at "$result" "$rbar" "${DISPLAY_EXIT[@]}" ;;
            result-esc) keys "$result" Escape ;;
            result-close) close_box "$result" ;;
            result-file-exit) menu "$result" f x ;;
            result-alt-e) keys "$result" alt+e ;;
            esac
            ;;
        esac
        nag=$(expect_nag)
        screenshot "$leave" root >/dev/null
        ! shown role=frmMain || fail "$path: the main window is visible beside the closing screen"
        ! shown role=frmDisplay || fail "$path: the result window is still visible"
        case $quit in
        nag-button) click "$nag" "${NAG_EXIT[@]}" ;;
        nag-close) close_box "$nag" ;;
        nag-alt-x) keys "$nag" alt+x ;;
        nag-enter) keys "$nag" Return ;; # the focus starts on Exit
        nag-space) keys "$nag" space ;;
        esac
        wait_exit "$path"
        expect_no_window
    done
}

# Twenty copies let go at the same instant: exactly one main window, and every other copy
# says "Application is already running" and ends with status 0.
case_twenty_at_once() {
    setup twenty-at-once
    mkfifo "$WORK/barrier"
    # shellcheck disable=SC2016 # expanded by that shell
    START_WRAP=(bash -c 'read -r _ <"$KOJIBAN_BARRIER"; exec "$0"')
    local n
    for n in $(seq 20); do
        start "copy$n" "KOJIBAN_BARRIER=$WORK/barrier"
    done
    sleep 0.3
    # One writer, twenty readers: each read takes one line.
    seq 20 >"$WORK/barrier"
    local deadline=$(($(now_ms) + 60000)) mains boxes
    until (($(count title=Kojiban) == 19)); do
        (($(now_ms) > deadline)) && fail "not 19 message boxes within 60 s: $("$XWIN" list)"
        sleep 0.1
    done
    "$XWIN" wait 10000 role=frmMain >/dev/null || fail "no main window"
    sleep 0.5 # room for a window that should not come
    mains=$("$XWIN" find role=frmMain)
    boxes=$("$XWIN" find title=Kojiban)
    screenshot all root >/dev/null
    [[ $(wc -l <<<"$mains") == 1 ]] || fail "main windows: $mains"
    [[ $(wc -l <<<"$boxes") == 19 ]] || fail "message boxes: $boxes"
    local winner box pid
    winner=$(pid_of "$mains")
    for box in $boxes; do
        pid=$(pid_of "$box")
        [[ $pid != "$winner" ]] || fail "the running copy shows a message box"
        keys "$box" Return
    done
    for n in $(seq 20); do
        [[ ${PIDS[copy$n]} == "$winner" ]] && continue
        wait_exit "copy$n" 20000
    done
    for n in $(seq 20); do
        [[ ${PIDS[copy$n]:-} == "$winner" ]] && leave_and_exit "copy$n" "$mains"
    done
    expect_no_window
}

# A window that another X client destroys is taken the way its close box would be: the main
# and the result window give way to the closing screen, the closing screen ends the program.
# A hidden window destroyed meanwhile comes back when it is next shown.
case_window_destroyed() {
    setup window-destroyed
    start kojiban
    local main bar result rbar nag
    main=$(window frmMain 5000)
    "$XWIN" destroy "$main"
    nag=$(expect_nag)
    ! shown role=frmMain || fail "the main window came back"
    "$XWIN" destroy "$nag"
    wait_exit kojiban 5000
    expect_no_window

    start reading
    main=$(expect_plain_start 5000)
    bar=$(menu_bar_height "$main")
    result=$(reading "$main" "$bar")
    "$XWIN" destroy "$main" # hidden behind the result
    rbar=$(menu_bar_height "$result")
    click_at "$result" "$rbar" "${DISPLAY_BACK[@]}"
    main=$(window frmMain 5000)
    result=$(reading "$main" "$bar")
    "$XWIN" destroy "$result"
    nag=$(expect_nag)
    keys "$nag" alt+x
    wait_exit reading
    expect_no_window

    start next
    leave_and_exit next "$(expect_plain_start 5000)"
}

# The connection to the display is lost (the X server drops the client): the program ends
# at once, and its lock goes with it, so the next start is not refused.
case_display_lost() {
    setup display-lost
    start kojiban
    local main pid deadline
    main=$(window frmMain 5000)
    pid=${PIDS[kojiban]}
    "$XWIN" disconnect "$main"
    deadline=$(($(now_ms) + 5000))
    while kill -0 "$pid" 2>/dev/null; do
        (($(now_ms) > deadline)) && fail "still running 5 s after losing the display"
        sleep 0.02
    done
    local status=0
    wait "$pid" || status=$?
    ((status == 1)) || fail "ended with status $status after losing the display, not 1"
    log "ended with status 1 after losing the display"
    unset "PIDS[kojiban]"
    # Qt alone would also end with 1, but through the static destructors of a program in the
    # middle of its work: in the sanitizer tree that is a leak report, which this finds.
    sanitizer_clean kojiban
    start next
    leave_and_exit next "$(expect_plain_start 5000)"
}

name=${1:?usage: faults.sh CASE}
if [[ -n ${FAULTS[$name]:-} ]]; then
    fault_case "$name"
else
    "case_${name//-/_}"
fi
