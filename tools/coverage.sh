#!/usr/bin/env bash
# Which lines of the program the tests run: builds with GCC's --coverage in
# build-coverage/, runs the core and window tests there and prints, per layer
# folder, the lines run over the lines that hold code. For information, to
# find code no test runs: no threshold, no gate, not part of CI.
#   tools/coverage.sh            build, run the tests, print the table
#   tools/coverage.sh --informe  also write the HTML pages (genhtml) to
#                                build-coverage/informe/
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build-coverage
html=0
case "${1:-}" in
  "") ;;
  --informe) html=1 ;;
  *) echo "uso: tools/coverage.sh [--informe]" >&2; exit 2 ;;
esac

# -O0 so that every line stays a line; atomic counters because the readers
# and selections run on several threads.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="--coverage -fprofile-update=atomic" \
  -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
# Counts of an earlier run would add to this one's (and those of objects
# since rebuilt clash with the new ones when the build lists the tests).
find "$out" -name '*.gcda' -delete
ninja -C "$out"
find "$out" -name '*.gcda' -delete
tests=0
# The package check builds and unpacks a .deb: it tells nothing of the code.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$out" -j"$(nproc)" -E '^package\.' \
  >"$out/ctest.log" 2>&1 || tests=$?
grep -E "tests passed|tests failed" "$out/ctest.log" || true

# The zero counts of every compiled file first, so that a file no test
# enters at all is counted, not left out.
lcov --quiet --capture --initial --directory "$out" --base-directory "$root" --no-external \
  --output-file "$out/compiled.info" 2>"$out/lcov.log"
lcov --quiet --capture --directory "$out" --base-directory "$root" --no-external \
  --output-file "$out/run.info" 2>>"$out/lcov.log"
lcov --quiet --add-tracefile "$out/compiled.info" --add-tracefile "$out/run.info" \
  --output-file "$out/coverage.info" 2>>"$out/lcov.log"
lcov --quiet --extract "$out/coverage.info" \
  "$root/tables/*" "$root/generators/*" "$root/validation/*" "$root/screenrules/*" \
  "$root/forms/*" "$root/menus/*" "$root/app/*" \
  --output-file "$out/program.info" 2>>"$out/lcov.log"

awk -v root="$root/" '
  /^SF:/ { path = substr($0, 4); sub("^" root, "", path); split(path, p, "/"); dir = p[1] "/" }
  /^LF:/ { found[dir] += substr($0, 4); allFound += substr($0, 4) }
  /^LH:/ { hit[dir] += substr($0, 4); allHit += substr($0, 4) }
  function row(name, h, f) { printf "%-14s %8d %8d %7.1f%%\n", name, h, f, f ? 100 * h / f : 0 }
  END {
    printf "%-14s %8s %8s %8s\n", "folder", "run", "lines", "run"
    n = split("tables/ generators/ validation/ screenrules/ forms/ menus/ app/", order, " ")
    for (i = 1; i <= n; i++) if (order[i] in found) row(order[i], hit[order[i]], found[order[i]])
    row("total", allHit, allFound)
  }' "$out/program.info"

if [ "$html" = 1 ]; then
  genhtml --quiet --output-directory "$out/informe" "$out/program.info" >>"$out/lcov.log" 2>&1
  echo "informe: $out/informe/index.html"
fi
if [ "$tests" != 0 ]; then
  echo "coverage: some tests failed (see $out/ctest.log); the figures count what ran" >&2
fi
exit "$tests"
