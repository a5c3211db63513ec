#!/usr/bin/env bash
# Builds the Debian package build/package/kronwel_<version>_amd64.deb with debhelper from
# packaging/debian: Debian's hardening flags, the programs only (no tests), the dependencies
# from the programs' libraries, orvclockd's service and user. Its CMake build folder
# (build/package/tree) is kept, and ccache is shared, so a new package compiles only what
# changed since the last one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh

version=$(sed -n 's/^project(Kronwel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
if [ "$version" != "$changelog" ]; then
  echo "packaging/debian/changelog is at $changelog, the program at $version: add its entry" >&2
  exit 1
fi

out=$PWD/build/package
# debhelper writes its stamps and the staged files into debian/: a fresh copy each time, so
# every step runs again (on the kept build folder).
rm -rf "$out/src" "$out"/kronwel_*
mkdir -p "$out/src"
cp -r packaging/debian "$out/src/debian"

# debhelper gives the build a home of its own; ccache keeps the one it has.
CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")}
export CCACHE_DIR
export KRONWEL_SOURCE=$PWD KRONWEL_BUILD=$out/tree
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=2"
(cd "$out/src" && nice dpkg-buildpackage -b -nc -us -uc)
echo "$out/kronwel_${version}_$(dpkg --print-architecture).deb"
