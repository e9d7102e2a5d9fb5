#!/usr/bin/env bash
# Builds the Debian package from an already built tree into a temporary folder, checks it as
# Debian would (lintian, hardening-check, the manual page), unpacks it and checks that a user
# gets the program with its menu entry, icons and metainfo, and that the menu entry's command
# brings up the main window in an X server of its own.
# Usage: test-package.sh BUILD_DIR PACKAGE VERSION APP_ID [sanitized]
# A sanitized build is not what is shipped: its package is only unpacked and started.
set -uo pipefail

build=$1 package=$2 version=$3 app_id=$4 sanitized=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Packed as `make package` packs it, under the umask many developers have: nothing of it may
# show in the package (lintian below would see group-writable folders). The package holds
# what is already built, so nothing is relinked under the feet of the tests beside this one.
(umask 0002 && bash "$here/make-package.sh" "$build" "$work/out" >/dev/null) || exit 1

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
# Links open through xdg-open; a minimal install has it only if asked for.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
[[ ", $recommends," == *", xdg-utils"[\ ,]* ]] || fail "Recommends lacks xdg-utils"

# Files belong to root, and nothing lands outside the places a desktop program uses.
while read -r mode owner _ _ _ path; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    path=${path#./}
    [[ $mode == d* || -z $path ]] && continue
    case $path in
    usr/games/kojiban | usr/share/man/man6/kojiban.6.gz | usr/share/applications/* | \
        usr/share/icons/hicolor/* | usr/share/metainfo/* | usr/share/doc/"$package"/* | \
        usr/share/lintian/overrides/"$package") ;;
    *) fail "unexpected file in the package: $path" ;;
    esac
done < <(dpkg-deb -c "$deb")

root="$work/root"
dpkg-deb -x "$deb" "$root" || exit 1

program="$root/usr/games/kojiban"
if [[ ! -x $program ]]; then
    fail "usr/games/kojiban is missing or not executable"
elif [[ $(file -b "$program") != ELF*executable* ]]; then
    fail "usr/games/kojiban is not an ELF program: $(file -b "$program")"
fi

# The newest entry of the changelog is this version.
changelog="$root/usr/share/doc/$package/changelog.gz"
top=$(zcat "$changelog" 2>/dev/null | head -n 1)
[[ $top == "$package ($version) "* ]] || fail "the changelog starts with [$top], not $version"

# man prints nothing on standard error when the page is sound.
manual="$root/usr/share/man/man6/kojiban.6.gz"
if [[ ! -f $manual ]]; then
    fail "no manual page usr/share/man/man6/kojiban.6.gz"
else
    man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
    [[ -z $man_warnings ]] || fail "man --warnings: $man_warnings"
fi

if [[ -z $sanitized ]]; then
    # Lintian as Debian runs it on uploads, and more: every error, warning, info and pedantic
    # note is shown; an error or a warning fails. (As root it also warns about being root.)
    lintian -EvI --pedantic "$deb" >"$work/lintian.log" 2>&1
    grep -v '^running with root privileges' "$work/lintian.log"
    if grep -qE '^[EW]: ' "$work/lintian.log"; then
        fail "lintian reports errors or warnings"
    fi

    # hardening-check cannot see two of the flags in this program, so they are looked for
    # otherwise. _FORTIFY_SOURCE turns only calls whose buffer size is known when compiling into
    # checked ones, and there are none here. Control flow protection is marked in the program
    # only if every object linked is marked, and Debian 12's C start-up files are not (no
    # program of Debian 12 passes that check); its instructions are counted instead.
    hardening-check --verbose "$program"
    hardening-check --quiet --nofortify --nocfprotection "$program" ||
        fail "hardening-check: PIE, stack protector, read-only relocations or immediate binding missing"
    if [[ $(uname -m) == x86_64 ]]; then
        branch_targets=$(objdump -d --no-show-raw-insn "$program" | grep -c 'endbr64')
        echo "endbr64 instructions (control flow protection): $branch_targets"
        ((branch_targets > 100)) || fail "no sign of -fcf-protection ($branch_targets endbr64)"
    fi
    # The flags reach every compiler run of the program's own sources.
    commands=$build/compile_commands.json
    for flag in $(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) \
        -fstack-clash-protection -fcf-protection; do
        case $flag in
        -fstack-* | -fcf-* | -D_FORTIFY_SOURCE=* | -Werror=format-security)
            missing=$(grep '"command"' "$commands" | grep -cv -- " $flag ")
            ((missing == 0)) || fail "$flag is missing from $missing compiler runs"
            ;;
        esac
    done
fi

desktop="$root/usr/share/applications/$app_id.desktop"
if [[ ! -f $desktop ]]; then
    fail "usr/share/applications/$app_id.desktop is missing"
else
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    grep -qx 'Icon=kojiban' "$desktop" || fail "the desktop entry does not name the icon kojiban"
fi

scalable="$root/usr/share/icons/hicolor/scalable/apps/kojiban.svg"
[[ $(file -b "$scalable" 2>/dev/null) == SVG* ]] || fail "no scalable icon kojiban.svg"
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
    # What a software centre reads from it, as AppStream itself reads it (DEP-11 YAML).
    if ! appstreamcli convert --format=yaml "$metainfo" "$work/metainfo.yml" >/dev/null 2>&1; then
        fail "appstreamcli cannot read the metainfo"
    else
        summary=$(sed -n '/^Summary:/{n;s/^  C: //p}' "$work/metainfo.yml")
        echo "Summary: $summary (${#summary} characters)"
        ((${#summary} > 0 && ${#summary} <= 35)) ||
            fail "the summary [$summary] is not 1 to 35 characters long"
        [[ ! $summary =~ ^(A|An|The)\  ]] || fail "the summary [$summary] starts with an article"
        # The banners sell the publisher's services; the referral form sends the user's and a
        # friend's names and e-mail addresses to the publisher's site.
        for attribute in money-advertising social-contacts social-info; do
            grep -qx "    $attribute: intense" "$work/metainfo.yml" ||
                fail "the content rating does not declare $attribute as intense"
        done
        sed -n '/^Releases:/,/^[A-Z]/p' "$work/metainfo.yml" >"$work/releases.yml"
        grep -qx "^- version: '$version'" "$work/releases.yml" ||
            fail "the metainfo has no release $version"
        sed -n "/^- version: '$version'/,/^- /p" "$work/releases.yml" | grep -q '<li>' ||
            fail "the release $version has no notes"
    fi
fi

if [[ -n ${exec_line:-} ]]; then
    bash "$here/run-menu-entry.sh" "$root" "$exec_line" ||
        fail "the menu entry's command did not bring up the main window"
fi

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
