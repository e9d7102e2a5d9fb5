#!/usr/bin/env bash
# Starts a menu entry's command from an unpacked package as a desktop session would, with the
# session's PATH laid over the package's root, in an X server of its own, and waits for the
# main window.
# Usage: run-menu-entry.sh ROOT EXEC XWIN
root=$1 exec_line=$2
# shellcheck disable=SC2034 # read by the library
KOJIBAN=${exec_line%% *} XWIN=$3 E2E_SHOTS=${E2E_SHOTS:-${TMPDIR:-/tmp}/kojiban-package-shots}
# shellcheck source=../tests/e2e/lib.sh
source "$(dirname "$0")/../tests/e2e/lib.sh"

setup package
[[ $exec_line != *%* && $exec_line != *' '* ]] ||
    fail "Exec=$exec_line: a command with arguments or field codes is not expected"
session_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
path=$BIN_DIR
for dir in ${session_path//:/ }; do
    path+=:$root$dir
done
# The program must come from the package, not from the machine.
found=$(PATH=$path command -v "$KOJIBAN") || fail "Exec=$exec_line: no such program in the package"
[[ $found == "$root"/* ]] || fail "Exec=$exec_line runs $found, not a program of the package"
log "Exec=$exec_line is $found"

start packaged "PATH=$path:/usr/bin:/bin"
main=$(window frmMain 20000)
log "main window $main: $(geometry "$main")"
[[ $(pid_of "$main") == "${PIDS[packaged]}" ]] || fail "the main window is not the packaged program's"
# Task switchers and docks pick from the sizes the window offers; 16 to 256 pixels, all square.
sizes=$(xprop -len 4000000 -id "$main" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' |
    sed 's/Icon (\([0-9]*\) x \([0-9]*\))/\1x\2/' | sort -n | tr '\n' ' ')
log "_NET_WM_ICON sizes: $sizes"
[[ $sizes == "16x16 32x32 48x48 64x64 128x128 256x256 " ]] ||
    fail "the main window offers the icon sizes [$sizes], not 16 to 256 pixels"
kill_copy packaged TERM
log "the packaged program brought up its main window"
