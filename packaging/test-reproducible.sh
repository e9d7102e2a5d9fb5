#!/usr/bin/env bash
# The cheap half of the reproducibility check, for `make test`: each way the build folder, the
# clone time, the build time, the umask or the time zone has reached the package is looked
# for the cheapest way that finds it. packaging/check-reproducible.sh is the full check.
#
#  1. The built program names neither its source nor its build folder, and its debug
#     information, over which the GNU build-id is computed, holds no absolute path outside
#     /usr: so no folder can change the program or its build-id.
#  2. The pictures' library, built twice from two copies of the source in two folders whose
#     files carry different dates, comes out the same byte for byte: no picture's file date,
#     nor either folder, reaches the program.
#  3. The package, packed twice from this tree, a second apart, the second under umask 0002,
#     another time zone and another locale, comes out the same byte for byte; and its every archive
#     member and file carries the last commit's date (not the clone's, not the build's), root's
#     ownership and Debian's modes.
#
# Usage: test-reproducible.sh SOURCE_DIR BUILD_DIR PROGRAM BUILD_TYPE
set -uo pipefail

source_dir=$1 build_dir=$2 program=$3 build_type=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0 failures_before=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# passed TEXT: says TEXT if the step just run found nothing.
passed() {
    ((failures == failures_before)) && echo "$*"
    failures_before=$failures
}

# --- 1. no folder in the program ------------------------------------------------------------
for folder in "$source_dir" "$build_dir"; do
    if grep -qaF -- "$folder" "$program"; then
        fail "the program names the folder $folder"
    fi
done
leaks=""
for section in .debug_str .debug_line_str; do
    rm -f "$work/section"
    objcopy --dump-section "$section=$work/section" "$program" "$work/stripped" 2>/dev/null ||
        continue
    leaks+=$(strings -a "$work/section" | grep -E '^/[^/ ]+/' | grep -v '^/usr/' | sort -u)
done
rm -f "$work/section" "$work/stripped"
[[ -z $leaks ]] || fail "absolute paths in the debug information: $(head -n 5 <<<"$leaks")"
passed "1. the program holds no folder of its build"

# --- 2. the pictures' library from two folders and two clone times ---------------------------
# The source is copied without the build trees in it; one copy gets the time of copying, the
# other a date in 2001, as two clones made at different times would.
copy_source() {
    local to=$1
    mkdir -p "$to"
    local exclude=(--exclude=./.git --exclude=./build --exclude='./build-*')
    case $build_dir in
    "$source_dir"/*) exclude+=("--exclude=./${build_dir#"$source_dir"/}") ;;
    esac
    tar -C "$source_dir" -cf - "${exclude[@]}" . | tar -C "$to" -xmf -
}
first=$work/first/src second=$work/the-second-folder/kojiban
copy_source "$first"
copy_source "$second"
find "$second" -exec touch -h -d @1000000000 {} +

# No compiler cache: it would hand the second build the first one's objects.
build_assets() {
    CCACHE_DISABLE=1 CMAKE_CXX_COMPILER_LAUNCHER='' \
        cmake -S "$1" -B "$1/build" --log-level=ERROR -DCMAKE_BUILD_TYPE="$build_type" \
        -DKOJIBAN_BUILD_TESTS=OFF >"$1.log" 2>&1 &&
        CCACHE_DISABLE=1 nice cmake --build "$1/build" --target kojiban_assets_all >>"$1.log" 2>&1
}
for copy in "$first" "$second"; do
    if ! build_assets "$copy"; then
        tail -n 30 "$copy.log" >&2
        fail "the pictures' library does not build in $copy"
    fi
done
compared=0
while IFS= read -r -d '' built; do
    relative=${built#"$first/build/"}
    if ! cmp -s "$built" "$second/build/$relative"; then
        fail "$relative differs between the two folders"
        command -v diffoscope >/dev/null &&
            diffoscope --text - "$built" "$second/build/$relative" 2>&1 | head -n 40 >&2
    fi
    compared=$((compared + 1))
done < <(find "$first/build/assets" \( -name '*.o' -o -name '*.a' \) -print0)
((compared >= 3)) || fail "only $compared objects and libraries of the pictures to compare"
passed "2. the pictures' library is the same from both folders ($compared files compared)"

# --- 3. the package, at two times, under two umasks and time zones ---------------------------
epoch=$(cmake -DCPACK_KOJIBAN_SOURCE_DIR="$source_dir" -DKOJIBAN_PRINT_EPOCH=ON \
    -P "$here/source-date-epoch.cmake") || fail "no date for the package"
pack() { # pack OUT UMASK TZ LOCALE
    (umask "$2" && env -u SOURCE_DATE_EPOCH TZ="$3" LC_ALL="$4" LANG="$4" \
        bash "$here/make-package.sh" "$build_dir" "$1")
}
deb_a=$(pack "$work/a" 0022 UTC C.UTF-8) || exit 1
sleep 1.1
deb_b=$(pack "$work/b" 0002 Asia/Tokyo POSIX) || exit 1

# Every member of the outer archive (ar): its date, owner and mode.
offset=8 size=$(stat -c %s "$deb_b") members=0
while ((offset < size)); do
    header=$(dd if="$deb_b" bs=1 skip="$offset" count=60 status=none)
    # Fixed-width fields padded with blanks: name, date, owner, group, mode (octal), size.
    name=${header:0:16} mtime=${header:16:12} uid=${header:28:6} gid=${header:34:6}
    mode=${header:40:8} length=${header:48:10}
    name=${name%% *} mtime=${mtime%% *} uid=${uid%% *} gid=${gid%% *}
    mode=${mode%% *} length=${length%% *}
    [[ $mtime == "$epoch" ]] || fail "ar member $name dated $mtime, not $epoch"
    [[ $uid/$gid == 0/0 ]] || fail "ar member $name owned by $uid/$gid"
    [[ $mode == 100644 ]] || fail "ar member $name has mode $mode"
    dd if="$deb_b" bs=1 skip=$((offset + 60)) count="$length" status=none >"$work/$name"
    offset=$((offset + 60 + length + length % 2))
    members=$((members + 1))
done
((members == 3)) || fail "the package has $members members, not 3"

# The compressed tar members: the gzip header's date, and each file's date, owner and mode.
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
for tarball in control.tar.gz data.tar.gz; do
    gzip_time=$(od -An -tu4 -j4 -N4 "$work/$tarball" | tr -d ' ')
    [[ $gzip_time == 0 || $gzip_time == "$epoch" ]] ||
        fail "$tarball: the gzip header is dated $gzip_time"
    while read -r mode owner _ day time path; do
        [[ "$day $time" == "$stamp" ]] || fail "$tarball: $path dated $day $time, not $stamp"
        [[ $owner == 0/0 ]] || fail "$tarball: $path owned by $owner"
        case $mode in
        drwxr-xr-x | -rw-r--r-- | -rwxr-xr-x) ;;
        *) fail "$tarball: $path has mode $mode" ;;
        esac
    done < <(TZ=UTC tar --numeric-owner --full-time -tvzf "$work/$tarball")
done

sum_a=$(sha256sum <"$deb_a") sum_b=$(sha256sum <"$deb_b")
if [[ $sum_a != "$sum_b" ]]; then
    fail "two packs of one tree differ"
    command -v diffoscope >/dev/null && diffoscope --text - "$deb_a" "$deb_b" 2>&1 | head -n 60 >&2
fi
passed "3. the package is the same at two times, umasks and time zones: ${sum_a%% *}"

((failures == 0)) || {
    echo "$failures check(s) failed" >&2
    exit 1
}
echo "reproducible as far as this tree can tell; packaging/check-reproducible.sh checks two clones"
