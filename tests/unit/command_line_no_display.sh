#!/usr/bin/env bash
# The program's own options, run as from a bare terminal: no display, no Qt platform, an empty
# home. They answer and end, and nothing is written: no settings, no lock. The program itself,
# started where no display can be opened, says so in one line and ends with status 1, not with
# an abort; where the display answers but Qt cannot start its platform, it says that instead,
# with Qt's own reason.
# Usage: command_line_no_display.sh PROGRAM VERSION
set -uo pipefail
program=$1 version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check WANT_STATUS WANT_STDOUT_LINE1 STDERR_PATTERN ARGS...
check() {
    local want_status=$1 want_out=$2 err_pattern=$3
    shift 3
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        timeout 10 "$program" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [[ $status == "$want_status" ]] || fail "$*: status $status, not $want_status: $(cat "$work/err")"
    [[ $(head -n 1 "$work/out") == "$want_out" ]] || fail "$*: printed [$(head -n 1 "$work/out")]"
    if [[ -z $err_pattern ]]; then
        [[ ! -s $work/err ]] || fail "$*: wrote to stderr: $(cat "$work/err")"
    else
        grep -q -- "$err_pattern" "$work/err" || fail "$*: stderr lacks '$err_pattern': $(cat "$work/err")"
    fi
}

check 0 "Usage: kojiban [options]" "" --help
check 0 "Usage: kojiban [options]" "" -h
check 0 "Kojiban $version" "" --version
check 0 "Kojiban $version" "" -v
check 2 "" "^kojiban: Unknown option 'no-such-option'" --no-such-option
check 2 "" "^kojiban: Unexpected argument 'why'" why

# no_display WANT_STDERR [ENV=VALUE...]: the program itself, where no display can be opened.
no_display() {
    local want=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        "$@" timeout 10 "$program" >"$work/out" 2>"$work/err"
    local status=$?
    local what="${*:-no display at all}"
    # 134 would be the abort, with its core dump.
    [[ $status == 1 ]] || fail "$what: status $status, not 1: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$what: printed [$(cat "$work/out")]"
    [[ $(wc -l <"$work/err") == 1 && $(cat "$work/err") == "$want" ]] ||
        fail "$what: stderr is not the one line [$want] but [$(cat "$work/err")]"
}

said="kojiban: no display could be opened:"
no_display "$said neither DISPLAY nor WAYLAND_DISPLAY is set"
# No X server listens on this display, nor a compositor on that socket of a private folder.
no_display "$said DISPLAY is \":65432\", WAYLAND_DISPLAY is not set" DISPLAY=:65432
no_display "$said DISPLAY is not set, WAYLAND_DISPLAY is \"kojiban-none\"" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=kojiban-none

# Xvfb answers on a display of its own; the platform asked for does not exist.
exec 3< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 320x240x24 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
if ! read -r -t 20 number <&3; then
    fail "Xvfb did not start"
else
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY=":$number" \
        QT_QPA_PLATFORM=bogus \
        ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
        timeout 10 "$program" >"$work/out" 2>"$work/err"
    status=$?
    what="QT_QPA_PLATFORM=bogus on a display that answers"
    [[ $status == 1 ]] || fail "$what: status $status, not 1: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$what: printed [$(cat "$work/out")]"
    [[ $(head -n 1 "$work/err") == "kojiban: the display answers, but Qt could not start its platform plug-in:" ]] ||
        fail "$what: first line of stderr is [$(head -n 1 "$work/err")]"
    grep -q 'no display' "$work/err" && fail "$what: says there is no display: $(cat "$work/err")"
    # Qt's own reason: the plug-in it could not find, and the ones there are.
    grep -q '"bogus"' "$work/err" || fail "$what: Qt's reason does not name bogus: $(cat "$work/err")"
    grep -q 'Available platform plugins are: .*xcb' "$work/err" ||
        fail "$what: the plug-ins there are are not listed: $(cat "$work/err")"
fi

left=$(find "$work/home" "$work/run" -mindepth 1)
if [[ -z $left ]]; then
    echo "nothing written"
else
    fail "files written: $left"
fi

((failures == 0)) || exit 1
echo "all options answered without a display, and the program said it needs one"
