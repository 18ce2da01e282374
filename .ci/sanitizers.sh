#!/usr/bin/env bash
# The core tests (tables, generators, start-up and the batch program) under
# AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/. Any report
# fails the run: UBSan does not recover, ASan stops at the first error and
# LeakSanitizer reports leaks at exit.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
# Warnings are enforced by the ordinary build; with the sanitizers' code
# inlined, GCC 12 warns falsely inside the standard library (-Wrestrict in
# std::string), so they do not fail this build.
cmake -S . -B build-asan -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENARA_CORE_ONLY=ON \
  -DQUENARA_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
ninja -C build-asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
echo "sanitizers: core tests passed under ASan and UBSan in $(( $(date +%s) - start )) s"
