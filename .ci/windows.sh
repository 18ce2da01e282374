#!/usr/bin/env bash
# CI: the Windows build. Cross-builds the batch program, the demo maker and the
# core tests with mingw-w64 into build-win/, runs the core tests under Wine,
# then runs the Windows programs on a demo installation and checks that every
# table and worksheet they write is byte for byte what the Linux build writes
# on the same demo (a table's date of last update aside). Needs build/ (the
# Linux build, made by tools/run-tests.sh) and no display.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD
JOBS=${JOBS:-$(nproc)}

SCRATCH=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$SCRATCH/wine WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
# No X server is needed: the programs are console programs.
unset DISPLAY
wineboot -i >/dev/null 2>&1

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-win -j "$JOBS"
ctest --test-dir build-win -j "$JOBS" --output-on-failure

# The same commands as the Linux build's output check: start-up, the
# consolidation and every developed format, on both companies.
run_all() {  # run_all FOLDER PROGRAM...
    local dir=$1
    shift
    (
        cd "$dir"
        for c in EMP01 EMP02; do
            "$@" $c iniciar
            "$@" $c consolidar 1 12
            for f in 1001 1043; do "$@" $c generar $f --monto1 100000 --monto2 50000; done
            for f in 1007 1008 1009; do "$@" $c generar $f --monto1 100000; done
            for f in 1002 1003 1004 1005 1006 1010 1011 1012 1044 1045 1013; do "$@" $c generar $f; done
        done
    ) >"$dir.log" 2>&1
}

# Two files alike: byte for byte, but for bytes 1 to 3 of a table (the date
# of its last update, the day each program ran); valormin.dbf value for value,
# its FECHA to the day (it holds the time the amounts were stored).
same_file() {
    case "$1" in
        */valormin.dbf)
            [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] && /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
import dbfread
def rows(name):
    table = dbfread.DBF(name)
    return table.field_names, [{k: v.date() if k == "FECHA" and v else v for k, v in r.items()} for r in table]
sys.exit(rows(sys.argv[1]) != rows(sys.argv[2]))
PY
            ;;
        *.dbf | *.DBF) cmp -s -n 1 "$1" "$2" && cmp -s -i 4 "$1" "$2" ;;
        *) cmp -s "$1" "$2" ;;
    esac
}

same_tree() {  # same_tree A B: every file of both, alike
    local a=$1 b=$2 bad=0
    if ! diff <(cd "$a" && find . -type f | sort) <(cd "$b" && find . -type f | sort); then
        echo "windows: $a and $b do not hold the same files" >&2
        bad=1
    fi
    while IFS= read -r f; do
        if [ -f "$b/$f" ] && ! same_file "$a/$f" "$b/$f"; then
            echo "windows: $f differs" >&2
            bad=1
        fi
    done < <(cd "$a" && find . -type f | sort)
    return $bad
}

W=$SCRATCH/demo
"$REPO/build/bin/quenara-demo" "$W/linux" --movimientos 5000 >/dev/null
wine "$REPO/build-win/bin/quenara-demo.exe" "$W/windows-demo" --movimientos 5000 >/dev/null
same_tree "$W/linux" "$W/windows-demo"
echo "windows: the demo installation is the same"

cp -r "$W/linux" "$W/windows"
run_all "$W/linux" "$REPO/build/bin/quenara-cli"
run_all "$W/windows" wine "$REPO/build-win/bin/quenara-cli.exe"
same_tree "$W/linux" "$W/windows"
# The messages too, once the folders are written alike.
diff <(sed "s|$W/linux|DEMO|g" "$W/linux.log") \
     <(sed 's|\r$||; s|\\|/|g' "$W/windows.log" | sed "s|Z:$W/windows|DEMO|g")
echo "windows: every table, worksheet and message of the batch program is the same"

cmake --build build-win --target package >/dev/null
ls build-win/quenara-*-win64.zip
