#!/usr/bin/env bash
# Every shell script of the tree, the benchmark's too, passes shellcheck. The end-to-end cases
# are left to their own harness. Usage: check-shell.sh SOURCE_DIR
set -euo pipefail
cd "$1"
scripts=(scripts/install-deps)
while IFS= read -r script; do
    scripts+=("$script")
done < <(find scripts packaging fuzz tests bench -path tests/e2e -prune -o -name '*.sh' -print | sort)
printf 'shellcheck %s\n' "${scripts[@]}"
shellcheck "${scripts[@]}"
