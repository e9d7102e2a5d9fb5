#!/usr/bin/env bash
# Packs the Debian package from a built tree, the same way for `make package` and the tests.
# Usage: make-package.sh BUILD_DIR OUT_DIR
# Prints the path of the package made.
set -euo pipefail

build=$(cd "$1" && pwd)
out=$2

# CPack takes the modes of the outer archive's three members from the files it writes, so
# from the umask; Debian's is 022 (0644 files), and no other may reach the package.
umask 022

# Before it installs, CPack runs the build tool's "preinstall" target, which with Makefiles
# brings the whole tree up to date, the tests and the benchmark included. It skips that step
# for a generator without such a target, as Ninja has none; so the tree is said to be a Ninja
# one (Ninja is neither run nor needed). The package holds what is already built: the caller
# builds the target kojiban_package_files first.
mkdir -p "$out"
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" -D CPACK_CMAKE_GENERATOR=Ninja \
    >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    echo "make-package.sh: cpack did not build the package" >&2
    exit 1
}
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$out/cpack.log"
