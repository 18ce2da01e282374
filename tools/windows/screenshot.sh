#!/usr/bin/env bash
# The manual's picture of the window program on Windows: the Windows build's
# quenara-screenshots.exe under Wine, on a virtual X server, started as the
# accounting system starts the program, in a demo installation at C:\contab;
# the first picture of its walk (the main window with "Carita " open) is kept
# as docs/screenshots/windows-main-menu.png.
#
#   tools/windows/screenshot.sh [BUILD_WIN [LINUX_BUILD [OUTPUT_DIR]]]
#
# BUILD_WIN defaults to ./build-win, LINUX_BUILD (for the demo maker) to
# ./build, OUTPUT_DIR to docs/screenshots.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_WIN=$(cd "${1:-$ROOT/build-win}" && pwd)
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
OUT=${3:-$ROOT/docs/screenshots}
WORK=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$WORK/wine WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WORK"' EXIT
unset DISPLAY
wineboot -i >/dev/null 2>&1
"$BUILD/bin/quenara-demo" "$WINEPREFIX/drive_c/contab" >/dev/null
mkdir -p "$WORK/shots" "$WORK/icewm"
printf 'ShowTaskBar=0\n' >"$WORK/icewm/preferences"
cat >"$WORK/session.sh" <<EOF2
#!/bin/sh
ICEWM_PRIVCFG="$WORK/icewm" icewm >/dev/null 2>&1 &
sleep 1
cd "$WINEPREFIX/drive_c/contab" && wine "$BUILD_WIN/bin/quenara-screenshots.exe" 'C:\\shots' EMP01 1 2 3 4
EOF2
chmod +x "$WORK/session.sh"
ln -s "$WORK/shots" "$WINEPREFIX/drive_c/shots"
xvfb-run -a -s "-screen 0 1366x768x24" "$WORK/session.sh" >"$WORK/session.log" 2>&1 || { cat "$WORK/session.log" >&2; exit 1; }
[ -f "$WORK/shots/main-menu.png" ] || { echo "screenshot: no picture was made" >&2; cat "$WORK/session.log" >&2; exit 1; }
mkdir -p "$OUT"
cp "$WORK/shots/main-menu.png" "$OUT/windows-main-menu.png"
echo "$OUT/windows-main-menu.png"
