#!/bin/bash
# The layers check run on this made-up tree must fail, naming both of its faults and nothing
# that points down.
# Usage: expect-faults.sh CHECK_SCRIPT
set -uo pipefail
here=$(dirname "$(readlink -f "$0")")
output=$(bash "$1" "$here" 2>&1)
status=$?
echo "$output"
((status == 1)) || { echo "expected status 1, got $status"; exit 1; }
grep -qx 'ui/kit.cpp includes app/window.h: ui may not use app' <<<"$output" || exit 1
grep -q '^the rules include window headers$' <<<"$output" || exit 1
! grep -q '^app/' <<<"$output"
