#!/bin/bash
# Fails when a file includes from a folder above its own: dependencies run one way only.
# Usage: check-layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# What each folder may include from, besides itself.
declare -A may_use=(
    [os/system]="os"
    [os]=""
    [oracle]="os"
    [links]="os"
    [windows]="closing oracle links os ui assets"
    [closing]="links os"
    [assets]=""
    [ui]=""
    [app]="windows closing oracle links os ui assets"
)
folders=(os/system os oracle links closing windows assets ui app) # a subfolder before its parent
# The services' real implementations are chosen once, where the program starts; everything else
# is handed the interfaces.
declare -A only_in=(
    [os/system]="app/main.cpp"
)

folder_of() { # folder_of PATH: the checked folder that PATH lies in
    local folder
    for folder in "${folders[@]}"; do
        [[ $1 == "$folder"/* ]] && { echo "$folder"; return; }
    done
    return 0 # none: a system or Qt header
}

# Only the folders that are there: the test of this script runs it on a small made-up tree.
present=()
for folder in "${folders[@]}"; do
    [[ -d $folder ]] && present+=("$folder")
done
rules=()
for folder in oracle links closing; do
    [[ -d $folder ]] && rules+=("$folder")
done

faults=0
while IFS= read -r file; do
    folder=$(folder_of "$file")
    while IFS= read -r included; do
        target=$(folder_of "$included")
        [[ -z $target || $target == "$folder" ]] && continue
        [[ " ${may_use[$folder]} " == *" $target "* ]] && continue
        [[ " ${only_in[$target]:-} " == *" $file "* ]] && continue
        echo "$file includes $included: $folder may not use $target" >&2
        faults=$((faults + 1))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\([^">]*\/[^">]*\)[">].*/\1/p' "$file")
done < <(find "${present[@]}" -name '*.h' -o -name '*.cpp' -o -name '*.h.in' | sort -u)

# The rules build against Qt Core alone, so <QWidget> does not compile there; the long form
# would, and would tie them to a screen.
if ((${#rules[@]})) && grep -rn --include='*.h' --include='*.cpp' --exclude-dir=window \
    -E '#[[:space:]]*include[[:space:]]*<Qt(Gui|Widgets)/' "${rules[@]}" >&2; then
    echo "the rules include window headers" >&2
    faults=$((faults + 1))
fi

((faults == 0)) && echo "layers: every include points down"
exit $((faults > 0))
