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
#
# The pictures show the installation's folder (the print's file, the output
# folder): where user namespaces are allowed, the demo is seen at
# /srv/contab, as a real installation would be, instead of the temporary
# folder it is written to. XVFB_DISPLAY picks the virtual server's display
# number (default: the first free one).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${2:-$ROOT/docs/screenshots}
PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The temporary folder is bound over /srv inside a namespace of the session's
# own, so that the installation reads /srv/contab; elsewhere it is shown as it is.
SEEN=$WORK/srv
mkdir -p "$SEEN"
if [ -d /srv ] && unshare -rm sh -c "mount --bind '$SEEN' /srv" 2>/dev/null; then
    INSTALL=$SEEN/contab
    SHOWN=/srv/contab
    ISOLATE="unshare -rm"
else
    INSTALL=$WORK/install
    SHOWN=$INSTALL
    ISOLATE=""
fi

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
# session [--exportar]: the tour (or only the export's picture) under a
# virtual X server, in the installation as it is seen.
session() {
    cat > "$WORK/session.sh" <<EOF2
#!/bin/sh
if command -v icewm >/dev/null 2>&1; then
    mkdir -p "$WORK/icewm" && printf 'ShowTaskBar=0\n' > "$WORK/icewm/preferences"
    ICEWM_PRIVCFG="$WORK/icewm" icewm >/dev/null 2>&1 & sleep 1
fi
cd "$SHOWN" && "$BUILD/bin/quenara-screenshots" $* "$SHOTS" "$COMPANY" 1 2 3 4
EOF2
    chmod +x "$WORK/session.sh"
    if [ -n "$ISOLATE" ]; then
        printf '#!/bin/sh\nmount --bind "%s" /srv && exec "%s"\n' "$SEEN" "$WORK/session.sh" > "$WORK/bound.sh"
        chmod +x "$WORK/bound.sh"
        SESSION="$ISOLATE $WORK/bound.sh"
    else
        SESSION=$WORK/session.sh
    fi
    if [ -n "${XVFB_DISPLAY:-}" ]; then SERVER="-n $XVFB_DISPLAY"; else SERVER=-a; fi
    # shellcheck disable=SC2086
    xvfb-run $SERVER -s "-screen 0 1366x768x24" $SESSION
}
session
# The export's picture on the books of 2025 closed, where every format exports.
if [ -x "$BUILD/bin/quenara-demo" ]; then
    rm -rf "$INSTALL"
    "$BUILD/bin/quenara-demo" "$INSTALL" --ag 2025 >/dev/null
    session --exportar
fi

mkdir -p "$OUT"
for f in "$SHOTS"/*.png; do
    cp "$f" "$OUT/"
    echo "$OUT/$(basename "$f")"
done
