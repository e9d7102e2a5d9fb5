#!/usr/bin/env bash
# Builds the Debian package from an already built tree into a temporary folder, unpacks it
# and checks that a user would get the program with its menu entry, icons and metainfo.
# Usage: test-package.sh CPackConfig.cmake PACKAGE VERSION APP_ID
set -uo pipefail

config=$1 package=$2 version=$3 app_id=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# -B keeps CPack's staging folder and the package out of the build tree. Naming a generator
# without a "preinstall" step keeps CPack from building the tree first: the package holds what
# is built, and nothing is relinked under the other tests' feet.
if ! cpack -G DEB -B "$work/out" --config "$config" -D CPACK_CMAKE_GENERATOR=Ninja \
    >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
fi

deb="$work/out/${package}_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f $deb ]]; then
    echo "FAIL: no $(basename "$deb"); CPack made:" >&2
    ls "$work/out" >&2
    exit 1
fi

[[ $(dpkg-deb -f "$deb" Package) == "$package" ]] || fail "Package is not $package"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Qt comes from dpkg-shlibdeps, the fonts from the hand-written list: both must survive.
for needed in libqt6widgets6 libqt6gui6 libc6 fonts-dejavu-core; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
        fail "Depends lacks $needed"
done

# Files belong to root, and nothing lands outside the places a desktop program uses.
while read -r mode owner _ _ _ path; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    path=${path#./}
    [[ $mode == d* || -z $path ]] && continue
    case $path in
    usr/bin/kojiban | usr/share/applications/* | usr/share/icons/hicolor/* | \
        usr/share/metainfo/* | usr/share/doc/"$package"/*) ;;
    *) fail "unexpected file in the package: $path" ;;
    esac
done < <(dpkg-deb -c "$deb")

root="$work/root"
dpkg-deb -x "$deb" "$root" || exit 1

program="$root/usr/bin/kojiban"
if [[ ! -x $program ]]; then
    fail "usr/bin/kojiban is missing or not executable"
elif [[ $(file -b "$program") != ELF*executable* ]]; then
    fail "usr/bin/kojiban is not an ELF program: $(file -b "$program")"
fi

desktop="$root/usr/share/applications/$app_id.desktop"
if [[ ! -f $desktop ]]; then
    fail "usr/share/applications/$app_id.desktop is missing"
else
    grep -qx 'Exec=kojiban' "$desktop" || fail "the desktop entry does not start kojiban"
    grep -qx 'Icon=kojiban' "$desktop" || fail "the desktop entry does not name the icon kojiban"
fi

for size in 16 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/kojiban.png"
    if [[ ! -f $icon ]]; then
        fail "no ${size}x${size} icon"
    elif [[ $(file -b "$icon") != "PNG image data, $size x $size,"* ]]; then
        fail "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done

metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
if [[ ! -f $metainfo ]]; then
    fail "usr/share/metainfo/$app_id.metainfo.xml is missing"
else
    # Checks the metainfo against what sits beside it, such as the launchable's desktop entry.
    if ! appstreamcli validate-tree --no-net --override=cid-maybe-not-rdns=pedantic \
        "$root" >"$work/tree.log" 2>&1; then
        cat "$work/tree.log" >&2
        fail "appstreamcli validate-tree rejects the unpacked package"
    fi
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
