#!/usr/bin/env bash
# The full reproducibility check, as Debian defines it: the same source gives the same .deb,
# byte for byte. Clones the repository's last commit (HEAD) twice, into two folders of different
# names and depths, some minutes apart (the second clone is made after the first package is
# built), and runs `make package` in each: the first under umask 0022, UTC and C.UTF-8, the
# second under umask 0002, Asia/Tokyo and POSIX. Without a compiler cache, which would hand
# the second build the first one's objects. Prints both packages' sha256 and lintian's
# findings on each; where they differ, diffoscope (Debian package diffoscope-minimal or
# diffoscope) says how.
# Usage: packaging/check-reproducible.sh [REPOSITORY]   (JOBS=N for the builds, KEEP=1 keeps them)
# Takes two builds of the program: several minutes on two cores.
set -uo pipefail

repository=${1:-$(git -C "$(dirname "$0")" rev-parse --show-toplevel)} || exit 2
# Both clones check out this commit, whatever is committed meanwhile.
commit=$(git -C "$repository" rev-parse HEAD) || exit 2
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-check-reproducible.XXXXXX")
if [[ -n ${KEEP:-} ]]; then
    echo "the clones stay in $work"
else
    trap 'rm -rf "$work"' EXIT
fi
trap 'exit 1' INT TERM

# package FOLDER UMASK TZ LOCALE: a fresh clone in FOLDER, and `make package` there.
package() {
    local folder=$1
    mkdir -p "$(dirname "$folder")"
    git clone --quiet --no-hardlinks --no-checkout "$repository" "$folder" &&
        git -C "$folder" checkout --quiet "$commit" || return 1
    echo "$(date +%T) cloned $(git -C "$folder" log -1 --format='%h (%ci)') into $folder" >&2
    echo "$(date +%T) make package under umask $2, TZ=$3, LC_ALL=$4" >&2
    (
        umask "$2"
        export TZ=$3 LC_ALL=$4 LANG=$4 CCACHE_DISABLE=1
        unset CMAKE_CXX_COMPILER_LAUNCHER SOURCE_DATE_EPOCH
        nice make -C "$folder" --no-print-directory package JOBS="$jobs"
    ) >"$folder.log" 2>&1 || {
        tail -n 40 "$folder.log" >&2
        echo "make package failed in $folder" >&2
        return 1
    }
    ls "$folder"/build/*.deb
}

first=$(package "$work/one/kojiban" 0022 UTC C.UTF-8) || exit 1
second=$(package "$work/and-another/much-deeper/folder/for/kojiban-src" 0002 Asia/Tokyo POSIX) ||
    exit 1

status=0
sha256sum "$first" "$second"
if command -v lintian >/dev/null; then
    for deb in "$first" "$second"; do
        echo "lintian -EvI --pedantic $deb:"
        lintian -EvI --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' |
            sed 's/^/  /'
    done
fi
if cmp -s "$first" "$second"; then
    echo "reproducible: both packages are the same, byte for byte"
else
    echo "NOT reproducible: the packages differ" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$first" "$second"
    else
        echo "(install diffoscope-minimal to see how)" >&2
    fi
    status=1
fi
exit "$status"
