#!/usr/bin/env bash
# From a fresh Debian 12 machine to a running program: installs the packages,
# builds, writes the demo installation into demo/ and starts the program: the
# window on company EMP01 (or the company given: EMP02 is the DOS company in
# code page 850) where a display is available, else the batch program on both
# companies, listing the files it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
company="${1:-EMP01}"
tools/install-deps.sh
tools/build.sh
rm -rf demo
build/bin/quenara-demo demo
cd demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ../build/bin/quenara "$company"
fi
# Every format runs even when one fails; the failures are listed at the end
# and make the exit status non-zero.
failed=()
for c in EMP01 EMP02; do
  echo "== No display: running the batch program on $c =="
  ../build/bin/quenara-cli "$c" iniciar
  ../build/bin/quenara-cli "$c" consolidar 1 12
  for f in 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1043 1044 1045; do
    status=0
    ../build/bin/quenara-cli "$c" generar "$f" || status=$?  # on the demo's stored minimum amounts
    if [ "$status" -ne 0 ]; then
      echo "== $c: format $f failed (exit status $status) ==" >&2
      failed+=("$c $f")
    fi
  done
  echo "== Files written in demo/$c/exogena =="
  ls -l "$c/exogena"
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== Formats that failed: ${#failed[@]} ==" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
