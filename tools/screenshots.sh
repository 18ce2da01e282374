#!/bin/sh
# Pictures of the window program for the documentation. Builds a demo
# installation, starts quenara-screenshots in it under a virtual X server as
# the accounting system starts the window program (company code and four more
# arguments): it opens the window program's main window, walks through the
# main screens saving a picture at each step, and ends. The pictures are kept.
#
#   tools/screenshots.sh [BUILD_DIR [OUTPUT_DIR [COMPANY]]]
#
# COMPANY defaults to the first of the control table (EMP02 is the demo's
# company in code page 850).
# BUILD_DIR defaults to ./build, OUTPUT_DIR to docs/screenshots. The window
# manager icewm (Debian package icewm) is used when installed, so that the
# windows carry their frames and captions; without it they have none.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${2:-$ROOT/docs/screenshots}
PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
INSTALL=$WORK/install

if [ -x "$BUILD/bin/quenara-demo" ]; then
    "$BUILD/bin/quenara-demo" "$INSTALL" >/dev/null
else
    # No demo maker in this build: a bare company started in 2010.
    echo "quenara-demo not built; using a bare company" >&2
    mkdir -p "$INSTALL/EMP01"
    cp "$BUILD"/share/quenara/templates/*.ORG "$INSTALL/"
    "$PY" - "$INSTALL/TMCTL.ORG" <<'PYEOF'
import datetime, sys, dbf
t = dbf.Table(sys.argv[1] + ".dbf", "camino C(10); fecha_ini D", dbf_type="db3")
t.open(dbf.READ_WRITE)
t.append(("EMP01", datetime.date(2010, 1, 1)))
t.close()
import os
os.rename(sys.argv[1] + ".dbf", sys.argv[1])
PYEOF
fi

# The company asked for, else the first of the control table.
COMPANY=${3:-}
[ -n "$COMPANY" ] || COMPANY=$("$PY" -c 'import sys, dbfread
for r in dbfread.DBF(sys.argv[1]):
    print(r["CAMINO"].strip()); break' "$INSTALL/TMCTL.ORG")

SHOTS=$WORK/shots
mkdir -p "$SHOTS"
cat > "$WORK/session.sh" <<EOF2
#!/bin/sh
if command -v icewm >/dev/null 2>&1; then
    mkdir -p "$WORK/icewm" && printf 'ShowTaskBar=0\n' > "$WORK/icewm/preferences"
    ICEWM_PRIVCFG="$WORK/icewm" icewm >/dev/null 2>&1 & sleep 1
fi
cd "$INSTALL" && "$BUILD/bin/quenara-screenshots" "$SHOTS" "$COMPANY" 1 2 3 4
EOF2
chmod +x "$WORK/session.sh"
xvfb-run -a -s "-screen 0 1366x768x24" "$WORK/session.sh"

mkdir -p "$OUT"
for f in "$SHOTS"/*.png; do
    cp "$f" "$OUT/"
    echo "$OUT/$(basename "$f")"
done
