#!/usr/bin/env bash
# The program as a user meets it, in an X server of its own: e2e.sh CASE
# Cases: start, reading, links, way-out, referral-hidden-message, reminder, frugal.

# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
read_layout

case_start() {
    setup start
    start first
    local main bar
    main=$(window frmMain)
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    expect_centred "$main"
    screenshot main "$main" >/dev/null
    ((bar > 0)) || fail "the main window has no menu bar"
    [[ $(count title=Kojiban) == 0 ]] || fail "a message box came with the first start"
    # First run: no question, and today's date is kept for the next reminder.
    [[ $(stored_duration) == "$(date +%Y-%m-%d)T"* ]] ||
        fail "first run stored '$(stored_duration)', not today's date"

    # A second copy, with a reminder due: it only says that one is running, and goes.
    write_duration "$(days_from_today -20)"
    local conf_before where_before
    conf_before=$(cat "$(conf_file)")
    where_before=$(geometry "$main")
    url_mark
    start second
    local box
    box=$(message_box 10000 "pid=${PIDS[second]}")
    sleep 0.5
    [[ $(count "pid=${PIDS[second]}") == 1 ]] ||
        fail "the second copy shows more than its message: $("$XWIN" list)"
    [[ $(count role=frmMain) == 1 ]] || fail "not exactly one main window"
    screenshot already-running root >/dev/null
    keys "$box" Return
    wait_exit second
    [[ $(cat "$(conf_file)") == "$conf_before" ]] || fail "the second copy wrote the settings"
    expect_urls "second copy" # the reminder did not run
    alive first || fail "the first copy ended"
    shown role=frmMain || fail "the first copy's main window went away"
    [[ $(geometry "$main") == "$where_before" ]] || fail "the first copy's main window moved"
    menu "$main" h o
    expect_urls "first copy after the second" "$(page help-web-page)"
}

case_reading() {
    setup reading
    start kojiban
    local main bar
    main=$(window frmMain)
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    expect_idle "$main" "$bar" main-window
    local way result result_bar t0 t1 t2 again
    for way in button alt+b enter file-back; do
        t0=$(now_ms)
        click_at "$main" "$bar" "${PIC_KANJI[@]}"
        t1=$(now_ms)
        expect_waiting "$main" "$bar" "please-wait-$way"
        shown role=frmMain || fail "the main window went away during the pause"
        result=$("$XWIN" wait 10000 role=frmDisplay) || fail "no result window after the click"
        t2=$(now_ms)
        log "result window $((t2 - t0)) ms after the click ($way)"
        # The three seconds count from the click, which came after t0.
        ((t2 - t0 >= 3000)) || fail "the result window came $((t2 - t0)) ms after the click"
        ((t2 - t1 <= 3500)) || fail "the result window came only $((t2 - t1)) ms after the click"
        ! shown role=frmMain || fail "the main window is still visible beside the result"
        ! shown role=frmNagScreen2 || fail "the closing screen showed during a reading"
        result_bar=$(expect_client "$result" "${DISPLAY_CLIENT[@]}")
        expect_centred "$result"
        screenshot "result-$way" "$result" >/dev/null
        case $way in
        button) click_at "$result" "$result_bar" "${DISPLAY_BACK[@]}" ;;
        alt+b) keys "$result" alt+b ;;
        enter) keys "$result" Return ;; # the focus starts on Back
        file-back) menu "$result" f b ;;
        esac
        again=$(window frmMain 5000)
        [[ $again == "$main" ]] || fail "Back ($way) brought a new main window"
        expect_gone 3000 role=frmDisplay
        sleep 0.2
        ! shown role=frmNagScreen2 || fail "the closing screen stayed after Back ($way)"
        expect_idle "$main" "$bar" "back-$way"
    done
    alive kojiban || fail "the program ended"
}

case_links() {
    setup links
    start kojiban
    local main bar
    main=$(window frmMain)
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    url_mark
    menu "$main" h o
    expect_urls "main: Online Help" "$(page help-web-page)"
    menu "$main" h v
    expect_urls "main: Visit Us Online" "$(page home-page)"
    menu "$main" h u
    expect_urls "main: Check for Software Update" "$(page download-web-page)"
    click_at "$main" "$bar" "${MAIN_FORUM[@]}"
    expect_urls "main: forum banner" "$(page home-page)"

    # Whichever banner lies in front answers, and only it; each click once.
    click_at "$main" "$bar" "${MAIN_BANNER[@]}"
    await_url "main: banner"
    local banner_url
    banner_url=$(new_urls)
    [[ $banner_url == "$(page co-brand)" || $banner_url == "$(page fully-branded)" ]] ||
        fail "main: banner handed over '$banner_url'"
    expect_urls "main: banner" "$banner_url"
    log "main window banner: $banner_url"
    click_at "$main" "$bar" "${MAIN_BANNER[@]}"
    expect_urls "main: banner again" "$banner_url"

    # The About box is modal: the main window takes no clicks meanwhile.
    menu "$main" h a
    local about x y w h
    about=$(window frmAbout 5000)
    read -r x y w h <<<"$(geometry "$about")"
    ((w == ABOUT_CLIENT[0] && h == ABOUT_CLIENT[1])) ||
        fail "About box is ${w}x$h, not ${ABOUT_CLIENT[0]}x${ABOUT_CLIENT[1]}"
    expect_centred "$about"
    screenshot about "$about" >/dev/null
    click_at "$main" "$bar" "${MAIN_FORUM[@]}"
    expect_urls "main under the About box"
    click "$about" "${ABOUT_HOME[@]}"
    expect_urls "About: home page link" "$(page home-page)"
    shown role=frmAbout || fail "the About box closed after its home page link"
    click "$about" "${ABOUT_DETAILS[@]}"
    expect_urls "About: details link" "$(page fully-branded)"
    shown role=frmAbout || fail "the About box closed after its details link"
    keys "$about" Escape
    expect_gone 3000 role=frmAbout
    shown role=frmMain || fail "the main window went away with the About box"

    local result rbar
    result=$(reading "$main" "$bar")
    rbar=$(expect_client "$result" "${DISPLAY_CLIENT[@]}")
    menu "$result" h o
    expect_urls "result: Online Help" "$(page help-web-page)"
    menu "$result" h v
    expect_urls "result: Visit Us Online" "$(page home-page)"
    menu "$result" h c
    expect_urls "result: Check for Software Update" "$(page download-web-page)"
    click_at "$result" "$rbar" "${DISPLAY_FORUM[@]}"
    expect_urls "result: forum banner" "$(page home-page)"
    click_at "$result" "$rbar" "${DISPLAY_BANNER[@]}"
    expect_urls "result: banner (always full branding)" "$(page fully-branded)"
    menu "$result" h a
    about=$(window frmAbout 5000)
    keys "$about" Return
    expect_gone 3000 role=frmAbout
    shown role=frmDisplay || fail "the result window went away with the About box"

    # Back to the main window: its banner is the one it had.
    keys "$result" alt+b
    main=$(window frmMain 5000)
    click_at "$main" "$bar" "${MAIN_BANNER[@]}"
    expect_urls "main after a reading: banner" "$banner_url"

    close_box "$main"
    local nag
    nag=$(expect_nag)
    click "$nag" "${NAG_VISIT[@]}"
    expect_urls "closing screen: visit box" "$(page home-page)"
    click "$nag" "${NAG_VISIT[@]}"
    expect_urls "closing screen: visit box again" "$(page home-page)"
    click "$nag" "${NAG_SOFTWARES[@]}"
    expect_urls "closing screen: other softwares" "$(page velmorasoftwares)"
    keys "$nag" alt+x
    wait_exit kojiban
    expect_no_window
}

# fill_referral NAG NAME EMAIL FRIEND_EMAIL FRIEND_NAME: types into the four visible fields.
fill_referral() {
    local nag=$1
    activate "$nag"
    click "$nag" "${NAG_NAME[@]}"
    type_text "$nag" "$2"
    click "$nag" "${NAG_EMAIL[@]}"
    type_text "$nag" "$3"
    click "$nag" "${NAG_FRIEND_EMAIL[@]}"
    type_text "$nag" "$4"
    click "$nag" "${NAG_FRIEND_NAME[@]}"
    type_text "$nag" "$5"
}

# expect_referral WHAT NAME EMAIL MESSAGE FRIEND_NAME FRIEND_EMAIL: one URL since the mark,
# whose query decodes to exactly these values.
expect_referral() {
    local what=$1
    shift
    await_url "$what"
    sleep 0.3
    local urls
    urls=$(new_urls)
    [[ -n $urls && $(wc -l <<<"$urls") == 1 ]] || fail "$what: expected one URL, got [$urls]"
    local verdict
    verdict=$("${PYTHON:-python3}" - "$urls" "$SITE_ROOT" "$@" <<'EOF'
import sys
from urllib.parse import parse_qsl, urlsplit
url, root, *values = sys.argv[1:]
parts = urlsplit(url)
want = [("page", "tuva-refer-a-friend")]
want += [(f"taf{i}", v) for i, v in enumerate(values, 1)]
want.append(("taf6", root + "/kojiban/"))
try:
    got = parse_qsl(parts.query, keep_blank_values=True, strict_parsing=True,
                    encoding="utf-8", errors="strict")
except ValueError as error:
    print(f"the query does not decode: {error}")
    sys.exit()
if f"{parts.scheme}://{parts.netloc}{parts.path}" != root + "/kojiban/ssd.php":
    print(f"wrong page address {parts.scheme}://{parts.netloc}{parts.path}")
elif parts.fragment:
    print(f"a fragment was cut off: #{parts.fragment!r}")
elif got != want:
    print(f"decoded to {got!r}, expected {want!r}")
else:
    print("ok")
EOF
)
    [[ $verdict == ok ]] || fail "$what: $verdict (URL $urls)"
    url_mark
}

case_way_out() {
    setup way-out
    start first
    local main nag
    main=$(window frmMain)
    # Leaving the main window by its close box.
    close_box "$main"
    nag=$(expect_nag)
    expect_centred "$nag"
    expect_gone 3000 role=frmMain
    screenshot closing-screen "$nag" >/dev/null
    click "$nag" "${NAG_EXIT[@]}"
    wait_exit first
    expect_no_window

    # Leaving the result window by its close box, then a referral with awkward text.
    start second
    main=$(window frmMain)
    local bar result
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    result=$(reading "$main" "$bar")
    close_box "$result"
    nag=$(expect_nag)
    expect_gone 3000 role=frmDisplay
    ! shown role=frmMain || fail "the main window came back on leaving the result window"

    url_mark
    local name=' Zoë & Ann #1 + ½ = 100% "x" ' email='zoë+tag@exa' rest='mple.org'
    local friend_email="o'brien&co@example.com#top" friend_name='Łukasz?a=b;c/d 日本'
    activate "$nag"
    click "$nag" "${NAG_NAME[@]}"
    type_text "$nag" "$name"
    # A space typed into an e-mail field is refused with a message and never lands.
    click "$nag" "${NAG_EMAIL[@]}"
    type_text "$nag" "$email"
    xdotool key space
    local box
    box=$(message_box 5000)
    keys "$box" Return
    expect_gone 3000 title=Kojiban
    type_text "$nag" "$rest"
    click "$nag" "${NAG_FRIEND_EMAIL[@]}"
    type_text "$nag" "$friend_email"
    click "$nag" "${NAG_FRIEND_NAME[@]}"
    type_text "$nag" "$friend_name"
    # The message field lies out of sight; the keyboard still reaches it after the friend's name.
    xdotool key Tab ctrl+a
    type_text "$nag" 'Hi & bye'
    xdotool key Return
    type_text "$nag" 'second line: 50% + #tags'
    # Enter in the message breaks the line as the field's own text does, with CR LF.
    local message=$'Hi & bye\r\nsecond line: 50% + #tags'
    screenshot referral "$nag" >/dev/null
    keys "$nag" alt+n
    # Trimmed of the blanks around it, and otherwise exactly as typed.
    expect_referral "referral" 'Zoë & Ann #1 + ½ = 100% "x"' "$email$rest" "$message" \
        "$friend_name" "$friend_email"
    shown role=frmNagScreen2 || fail "the closing screen went away after the referral"
    keys "$nag" alt+n
    expect_referral "referral again" 'Zoë & Ann #1 + ½ = 100% "x"' "$email$rest" "$message" \
        "$friend_name" "$friend_email"

    close_box "$nag"
    wait_exit second
    expect_no_window
}

# The hidden message field, never touched, goes out as its text at creation.
case_referral_hidden_message() {
    setup referral-hidden-message
    start kojiban
    local main nag
    main=$(window frmMain)
    menu "$main" f x
    nag=$(expect_nag)
    url_mark
    fill_referral "$nag" "Ann" "ann@example.org" "bob@example.org" "Bob"
    screenshot referral "$nag" >/dev/null
    keys "$nag" alt+n
    expect_referral "referral with the message untouched" "Ann" "ann@example.org" \
        $'Your Message\r\n' "Bob" "bob@example.org"
    keys "$nag" alt+x
    wait_exit kojiban
}

case_reminder() {
    setup reminder
    local main nag box stored written_after
    # Fourteen days back: not due, nothing written.
    write_duration "$(days_from_today -14)"
    local before
    before=$(cat "$(conf_file)")
    start quiet
    main=$(window frmMain)
    [[ $(count title=Kojiban) == 0 ]] || fail "asked about an update 14 days after the last time"
    [[ $(cat "$(conf_file)") == "$before" ]] || fail "a date 14 days back was rewritten"
    menu "$main" f x
    nag=$(expect_nag)
    keys "$nag" alt+x
    wait_exit quiet

    # Fifteen days back, answered No: the date is renewed, no page opens.
    write_duration "$(days_from_today -15)"
    url_mark
    written_after=$(date +%s)
    start no
    box=$(message_box 10000)
    ! shown role=frmMain || fail "the main window showed before the question was answered"
    screenshot question "$box" >/dev/null
    keys "$box" alt+n
    main=$(window frmMain)
    stored=$(date -d "$(stored_duration)" +%s) || fail "unreadable date '$(stored_duration)'"
    ((stored >= written_after - 1 && stored <= $(date +%s) + 1)) ||
        fail "after No the stored date is '$(stored_duration)', not now"
    expect_urls "reminder answered No"
    close_box "$main"
    nag=$(expect_nag)
    keys "$nag" alt+x
    wait_exit no

    # Fifteen days ahead (the clock was set back), answered Yes: the date is renewed and the
    # download page opens.
    write_duration "$(days_from_today 15)"
    written_after=$(date +%s)
    start yes
    box=$(message_box 10000)
    keys "$box" alt+y
    main=$(window frmMain)
    expect_urls "reminder answered Yes" "$(page download-web-page)"
    stored=$(date -d "$(stored_duration)" +%s) || fail "unreadable date '$(stored_duration)'"
    ((stored >= written_after - 1 && stored <= $(date +%s) + 1)) ||
        fail "after Yes the stored date is '$(stored_duration)', not now"
    close_box "$main"
    nag=$(expect_nag)
    keys "$nag" alt+x
    wait_exit yes
}

# No network connection of its own, and nothing on disk but the reminder's one date.
case_frugal() {
    setup frugal
    start kojiban
    local main bar result nag pid
    main=$(window frmMain)
    bar=$(expect_client "$main" "${MAIN_CLIENT[@]}")
    pid=${PIDS[kojiban]}
    url_mark
    menu "$main" h o
    await_url "Online Help"
    result=$(reading "$main" "$bar")
    keys "$result" alt+e
    nag=$(expect_nag)

    local link inode sockets=0
    for link in /proc/"$pid"/fd/*; do
        inode=$(readlink "$link" | sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p')
        [[ -n $inode ]] || continue
        ((sockets += 1))
        if awk -v inode="$inode" '$10 == inode { found = 1 } END { exit !found }' \
            /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 /proc/net/raw /proc/net/raw6; then
            fail "socket $inode of the program is a network socket"
        fi
    done
    ((sockets > 0)) || fail "found no socket at all, not even the X connection: the check saw nothing"

    local written
    written=$(cd "$WORK" && find home config run root -type f | sort | tr '\n' ' ')
    [[ $written == "config/kojiban/kojiban.conf root/tmp/kojiban-$(id -u)/kojiban.lock " ]] ||
        fail "the program wrote more than its settings and lock: $written"
    [[ $(grep -cv '^$' "$(conf_file)") == 2 && $(sed -n 1p "$(conf_file)") == "[Settings]" ]] ||
        fail "the settings hold more than the reminder's date: $(cat "$(conf_file)")"
    keys "$nag" alt+x
    wait_exit kojiban
    [[ -z $(ls -A "$WORK/run") ]] || fail "the lock stayed behind: $(ls -A "$WORK/run")"
}

name=${1:?usage: e2e.sh CASE}
"case_${name//-/_}"
