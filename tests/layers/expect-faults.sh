#!/bin/bash
# The layers check run on this made-up tree must fail, naming each of its faults and nothing
# that points down.
# Usage: expect-faults.sh CHECK_SCRIPT
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
output=$(bash "$1" "$here" 2>&1)
status=$?
echo "$output"
((status == 1)) || { echo "expected status 1, got $status"; exit 1; }
expected='app/start.cpp includes os/system/system_clock.h: app may not use os/system
oracle/timing.cpp includes os/system/system_clock.h: oracle may not use os/system
os/seam.h includes os/system/system_clock.h: os may not use os/system
ui/kit.cpp includes app/window.h: ui may not use app
windows/clock_window.cpp includes os/system/system_clock.h: windows may not use os/system'
found=$(grep " includes " <<<"$output" | LC_ALL=C sort)
[[ $found == "$expected" ]] || { echo "expected these faults:"; echo "$expected"; exit 1; }
grep -q '^the rules include window headers$' <<<"$output" || exit 1
