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
run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DQUENARA_CORE_ONLY=ON -DQUENARA_WERROR=ON "$@" >/dev/null
  ninja -C "$dir"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}
run build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
run build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14
echo "builds: Release (GCC) and clang builds passed, warning-free, in $(( $(date +%s) - start )) s"
