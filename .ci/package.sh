#!/usr/bin/env bash
# CI: the Debian package as `cmake --build build --target package` writes it,
# quenara_VERSION_ARCH.deb in the build folder, checked unpacked in a scratch
# folder by tests/package/check_package.sh (no installation), then by lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || tools/build.sh
cmake --build build --target package
version=$(sed -n 's/^project(Quenara VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb=build/quenara_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "ci: the package target did not write $deb" >&2
  exit 1
fi
tests/package/check_package.sh build "$deb"
# Debian's package checks: an error or a warning fails (notes are listed).
lintian --display-info --fail-on error,warning "$deb"
