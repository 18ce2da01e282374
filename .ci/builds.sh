#!/usr/bin/env bash
# The core and its tests as a packager builds them: a Release build with GCC
# (-O3, where GCC warns in other places than at the ordinary build's -O2) in
# build-release/, and a clang build in build-clang/, each with warnings as
# errors and each running the core tests. The window program is left out
# (QUENARA_CORE_ONLY): its code is built and tested by the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=$(nproc)
# A folder configured with another compiler is made anew: CMake would drop
# the other options with its cache.
run() {
  local dir=$1 cxx=$2
  shift 2
  if [ -f "$dir/CMakeCache.txt" ] &&
    ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$cxx")" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  CXX=$cxx cmake -S . -B "$dir" -G Ninja -DQUENARA_CORE_ONLY=ON -DQUENARA_WERROR=ON "$@" >/dev/null
  ninja -C "$dir"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}
run build-release g++ -DCMAKE_BUILD_TYPE=Release
run build-clang clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "builds: Release (GCC) and clang builds passed, warning-free, in $(( $(date +%s) - start )) s"
