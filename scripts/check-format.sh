#!/usr/bin/env bash
# Every C++ source of the tree is as clang-format (with .clang-format) would write it.
# Usage: check-format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
format=$1
cd "$2"
files=()
while IFS= read -r file; do
    files+=("$file")
done < <(find app assets bench closing fuzz links oracle os scripts tests ui windows \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
"$format" --dry-run --Werror "${files[@]}"
