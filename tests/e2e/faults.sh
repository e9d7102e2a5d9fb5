#!/usr/bin/env bash
# The program under faults of its surroundings and awkward timing: faults.sh CASE
# Cases: killed, same-instant, settings-directory, settings-garbage, settings-huge,
# settings-unwritable, no-browser, leave-during-pause, about-during-pause, exit-paths.

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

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

# settings_case NAME SETUP: a settings file the store cannot use, with a due date in it that a
# careless reader would find; start-up goes on without a question and the file stays as it is.
settings_case() {
    setup "$1"
    mkdir -p "$WORK/config/kojiban"
    "$2" "$(conf_file)"
    local before after
    before=$(sha256sum <"$(conf_file)" 2>/dev/null || echo directory)
    start kojiban
    local main
    main=$(expect_plain_start 30000)
    screenshot started "$main" >/dev/null
    sleep 0.5
    alive kojiban || fail "the program ended"
    [[ $(count title=Kojiban) == 0 ]] || fail "a message box showed after start-up"
    expect_urls "start-up"
    leave_and_exit kojiban "$main"
    after=$(sha256sum <"$(conf_file)" 2>/dev/null || echo directory)
    [[ $before == "$after" ]] || fail "the settings file was changed"
}

due_date_line() { printf '\n[Settings]\nDuration=%s\n' "$(days_from_today -30)"; }

make_directory() {
    mkdir "$1"
    due_date_line >"$1/kojiban.conf"
}
make_garbage() {
    {
        head -c 3000 /dev/urandom
        printf '\0'
        due_date_line
        head -c 3000 /dev/urandom
    } >"$1"
}
make_huge() {
    {
        due_date_line
        head -c 100M /dev/urandom
    } >"$1"
}

case_settings_directory() {
    settings_case settings-directory make_directory
    [[ -d $(conf_file) ]] || fail "the directory in place of the settings file is gone"
}
case_settings_garbage() { settings_case settings-garbage make_garbage; }
case_settings_huge() { settings_case settings-huge make_huge; }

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

name=${1:?usage: faults.sh CASE}
"case_${name//-/_}"
