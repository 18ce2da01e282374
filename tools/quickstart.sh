#!/usr/bin/env bash
# From a fresh Debian 12 machine to a running program: installs the packages,
# builds, writes the demo installation into demo/ and starts the program on
# company EMP01 (the window where a display is available, else the batch
# program, listing the files it wrote).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
rm -rf demo
build/bin/quenara-demo demo
cd demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ../build/bin/quenara EMP01
fi
echo "== No display: running the batch program on EMP01 =="
../build/bin/quenara-cli EMP01 iniciar
../build/bin/quenara-cli EMP01 consolidar 1 12
for f in 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 1043 1044 1045; do
  ../build/bin/quenara-cli EMP01 generar "$f" || true  # on the demo's stored minimum amounts
done
echo "== Files written in demo/EMP01/exogena =="
ls -l EMP01/exogena
