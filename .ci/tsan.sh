#!/usr/bin/env bash
# The tests of the threaded code (record runs read by several threads: the
# parallel selection, the working rows, the streamed sums of format 1005, the
# consolidation on several workers, and the table reader they share; the
# writes of a large file beside its writer; the sorts of many rows; the
# encoding of a table written in parts; the output committed beside its
# worksheets) under ThreadSanitizer, in build-tsan/.
# Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
# Warnings are enforced by the ordinary build, as in sanitizers.sh.
cmake -S . -B build-tsan -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENARA_CORE_ONLY=ON \
  -DQUENARA_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
ninja -C build-tsan quenara_core_tests
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1"
filter='^(TestParallelSelection|TestWorkingRows|Format1005|ConsolidationWorkers)\.|^Format1001\.WorksheetsInBlocksOf5000|^TestDbfReader\.Streams|^TestDbfWriter\.(AFailedWriteOfALargeTable|TheValueNamedIsTheFirst)|^TestTableOps\.(ManyRows|GroupSumOf)|^TestSortKeys\.Merged'
# ThreadSanitizer cannot map its shadow memory under the widest address
# randomisation of newer kernels; without randomisation it always can.
run=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -R "$filter"
echo "tsan: threaded tests passed under ThreadSanitizer in $(( $(date +%s) - start )) s"
