#!/usr/bin/env bash
# Where a window manager changes the outcome: who has the keyboard, what stays on top, where
# windows sit. desktop.sh CASE [WM], WM being openbox or xfwm4 (none when left out).
# Cases: readings, leaving.
#
# Keys go to whichever window has the keyboard (plain `xdotool key`) wherever that is what the
# case checks; windows are activated only through the window manager.

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
read_layout

WM_ARG=${2:-}

begin() {
    setup "$1${WM_ARG:+-$WM_ARG}"
    [[ -n $WM_ARG ]] && start_wm "$WM_ARG"
    return 0
}

# press KEY...: to the window that has the keyboard, whichever it is.
press() { xdotool key "$@"; }

# left_to_nag HOW: the closing screen has come up in place of the window left, and has the
# keyboard; prints its id.
left_to_nag() {
    local nag
    nag=$(expect_nag)
    expect_active "$nag"
    expect_frame_centred "$nag"
    log "closing screen has the keyboard after $1" >&2
    echo "$nag"
}

# Ten readings in a row, each window taking the keyboard from the one it replaces, Back never
# leaving the closing screen up; then Esc on the result window, and Enter ends the program.
case_readings() {
    begin readings
    start kojiban
    local main bar result again way round
    main=$(window frmMain)
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    expect_frame_centred "$main"
    focus "$main"
    for round in 1 2 3 4 5 6 7 8 9 10 11; do
        click_at "$main" "$bar" "${PIC_KANJI[@]}"
        result=$(window frmDisplay 10000)
        expect_active "$result"
        expect_frame_centred "$result"
        ((round == 11)) && break
        way=$(((round - 1) % 4))
        case $way in
        0) press Return ;; # the focus starts on Back
        1) press alt+b ;;
        2) click_at "$result" "$(menu_bar_height "$result")" "${DISPLAY_BACK[@]}" ;;
        3)
            press alt+f
            "$XWIN" wait 3000 popup >/dev/null || fail "the File menu did not open"
            press b
            ;;
        esac
        again=$(window frmMain 5000)
        [[ $again == "$main" ]] || fail "round $round: Back brought a new main window"
        expect_active "$main"
        expect_gone 3000 role=frmDisplay
        sleep 0.2 # time for a window manager to handle a late map request
        ! shown role=frmNagScreen2 || fail "round $round: the closing screen stayed up after Back"
    done
    press Escape
    local nag
    nag=$(left_to_nag "Esc on the result window")
    ! shown role=frmMain || fail "the main window came back on leaving the result window"
    press Return
    wait_exit kojiban
    expect_no_window
    expect_wm
}

# reading_then MAIN: one reading; prints the result window's id.
reading_then() {
    local bar
    bar=$(menu_bar_height "$1")
    focus "$1"
    click_at "$1" "$bar" "${PIC_KANJI[@]}"
    local result
    result=$(window frmDisplay 10000)
    expect_active "$result"
    echo "$result"
}

# refused WHAT NAG: the refusal's box lies above the closing screen, belongs to it, has the
# keyboard, and Enter closes it.
refused() {
    local box
    box=$(message_box 5000)
    expect_owned "$box" "$2"
    expect_above "$box" "$2"
    expect_active "$box"
    screenshot "box-$1" root >/dev/null
    press Return
    expect_gone 3000 title=Kojiban
    expect_active "$2"
}

# Every way out of the main and the result window, the boxes of start-up, of the About box and
# of the closing screen.
case_leaving() {
    begin leaving
    local main nag result box about

    # Start-up with a reminder due: the question is a window of its own, with the keyboard.
    write_duration "$(days_from_today -20)"
    start first
    box=$(message_box 10000)
    expect_active "$box"
    press alt+n
    main=$(window frmMain)
    expect_frame_centred "$main"
    # A second copy's message has the keyboard; the running copy is left alone.
    start second
    box=$(message_box 10000 "pid=${PIDS[second]}")
    expect_active "$box"
    press Return
    wait_exit second
    # The About box belongs to the window that opened it and lies above it.
    focus "$main"
    press alt+h
    "$XWIN" wait 3000 popup >/dev/null || fail "the Help menu did not open"
    press a
    about=$(window frmAbout 5000)
    expect_active "$about"
    expect_owned "$about" "$main"
    expect_above "$about" "$main"
    expect_frame_centred "$about"
    press Escape
    expect_gone 3000 role=frmAbout
    expect_active "$main"
    # File > Exit of the main window; Enter presses Exit.
    press alt+f
    "$XWIN" wait 3000 popup >/dev/null || fail "the File menu did not open"
    press x
    left_to_nag "File > Exit of the main window" >/dev/null
    press Return
    wait_exit first

    # The main window's close box; Space presses Exit too.
    start close-main
    main=$(window frmMain)
    close_box "$main"
    left_to_nag "the main window's close box" >/dev/null
    press space
    wait_exit close-main

    # File > Exit of the result window.
    start result-menu
    main=$(window frmMain)
    reading_then "$main" >/dev/null
    press alt+f
    "$XWIN" wait 3000 popup >/dev/null || fail "the File menu did not open"
    press x
    left_to_nag "File > Exit of the result window" >/dev/null
    press Return
    wait_exit result-menu

    # The result window's Exit button.
    start result-exit
    main=$(window frmMain)
    result=$(reading_then "$main")
    click_at "$result" "$(menu_bar_height "$result")" "${DISPLAY_EXIT[@]}"
    left_to_nag "the Exit button" >/dev/null
    press Return
    wait_exit result-exit

    # The result window's close box; then the closing screen's own boxes.
    start result-close
    main=$(window frmMain)
    result=$(reading_then "$main")
    close_box "$result"
    nag=$(left_to_nag "the result window's close box")
    if [[ -n $WM_NAME ]]; then
        # Another program's window, even when the user activates it, stays below.
        "$XWIN" hold Other >/dev/null &
        local other_pid=$!
        local other
        other=$("$XWIN" wait 5000 role=other) || fail "no window of another program"
        focus "$other"
        expect_above "$nag" "$other"
        # Back to the closing screen, as a click on it would (before the other window goes:
        # xfwm4 hands the keyboard to none when the active window is destroyed).
        focus "$nag"
        kill "$other_pid"
        wait "$other_pid" 2>/dev/null
        expect_gone 3000 role=other
    fi
    click "$nag" "${NAG_EMAIL[@]}"
    press space
    refused space "$nag"
    press alt+n # both addresses still their prompts
    refused proper "$nag"
    click "$nag" "${NAG_EMAIL[@]}"
    type_text "$nag" "a@b.example"
    click "$nag" "${NAG_FRIEND_EMAIL[@]}"
    type_text "$nag" "a@b.example"
    press alt+n
    refused distinct "$nag"
    click "$nag" "${NAG_FRIEND_EMAIL[@]}"
    press ctrl+a
    type_text "$nag" "f@b.example"
    press alt+n # the name is still its prompt
    refused name "$nag"
    click "$nag" "${NAG_NAME[@]}"
    type_text "$nag" "Ann"
    # The hidden message field, emptied and left, holds its bare prompt.
    click "$nag" "${NAG_FRIEND_NAME[@]}"
    press Tab ctrl+a BackSpace shift+Tab
    press alt+n
    refused message "$nag"
    click "$nag" "${NAG_FRIEND_NAME[@]}"
    press Tab
    type_text "$nag" "Hi"
    press alt+n # the friend's name is still its prompt
    refused friend-name "$nag"
    close_box "$nag"
    wait_exit result-close
    expect_no_window
    expect_wm
}

name=${1:?usage: desktop.sh CASE [openbox|xfwm4]}
"case_${name//-/_}"
