#!/usr/bin/env bash
# CI: the Windows build. Builds (or finds in its cache) the static Qt for
# Windows (tools/windows/build-qt.sh), cross-builds with mingw-w64 into
# build-win/ the batch program, the window program, the demo maker and the
# tests, runs the core and window tests under Wine (the window tests on the
# offscreen platform, the main window's once on the windows platform under
# Xvfb), then runs the Windows programs on a demo installation and checks
# that every table and worksheet they write is byte for byte what the Linux
# build writes on the same demo (a table's date of last update aside): the
# batch program on every format, also when the installation is a network
# share (\\servidor\contab), tax year 2025's formats exported to the DIAN's
# XML (the demo's proposal, and a demo of closed books where every format
# exports), and the window program driven from its menus
# as the Linux window is; then the messages' accents in a console, the
# programs' manifest and icon, the zip, and the installer, installed, run and
# uninstalled silently. Needs build/ (the Linux build, made by
# tools/run-tests.sh), script(1), xvfb-run and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
REPO=$PWD
JOBS=${JOBS:-$(nproc)}

# The Qt and the libxml2 for Windows: built once per machine, then taken
# from their cache.
QT=$(JOBS=$JOBS tools/windows/build-qt.sh | tail -n1)
LIBXML2=$(JOBS=$JOBS tools/windows/build-libxml2.sh | tail -n1)

SCRATCH=$(mktemp -d)
export WINEDEBUG=-all WINEPREFIX=$SCRATCH/wine WINEDLLOVERRIDES="mscoree,mshtml="
# A run whose log is being written when the script stops: its end is shown.
RUNNING=
cleanup() {
    local status=$?
    if [ "$status" != 0 ] && [ -n "$RUNNING" ] && [ -f "$RUNNING" ]; then
        echo "windows: stopped (status $status) in a run; the end of its log:" >&2
        tail -n 20 "$RUNNING" >&2
    fi
    wineserver -k 2>/dev/null || true
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
# The console programs need no X server; the window program's steps bring
# their own (xvfb-run). Each step's Windows programs start once the Wine of
# the step before has ended (wineserver -w): a program started while Wine's
# desktop is going away may not start.
unset DISPLAY
wineboot -i >/dev/null 2>&1

# Qt's toolchain file chains the project's: find_package(Qt6) sees the Qt
# outside the mingw root.
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DQT_CHAINLOAD_TOOLCHAIN_FILE="$REPO/cmake/mingw-w64-x86_64.cmake" -DQUENARA_WINDOW=ON \
      -DQUENARA_LIBXML2_ROOT="$LIBXML2" -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-win -j "$JOBS"
ctest --test-dir build-win -j "$JOBS" --output-on-failure
# The main window's tests once more on the windows platform, as the
# accountant sees it. Wine's desktop, made by the console programs without a
# display, ends first: a window program that joins it creates no window.
wineserver -w
xvfb-run -a cmake -DPROGRAM=build-win/bin/TestMainWindow.exe -DPLATFORM=windows \
    -DEXCLUDED=tests/wine-excluded.txt -P tools/windows/window-test.cmake >"$SCRATCH/main-window.log" 2>&1 ||
    { cat "$SCRATCH/main-window.log" >&2; exit 1; }
echo "windows: the main window's tests pass on the windows platform"

# The same commands as the Linux build's output check: start-up, the
# consolidation and every developed format, on both companies.
run_all() {  # run_all FOLDER PROGRAM...
    local dir=$1
    shift
    RUNNING=$dir.log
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
    RUNNING=
}

# Two files alike: byte for byte, but for bytes 1 to 3 of a table (the date
# of its last update, the day each program ran); the tables and worksheets
# that hold a time of the run (valormin.dbf's FECHA, when the amounts were
# stored; a header's FECENVIO and the sendings' FECHA, when the format was
# generated or exported) value for value, their times to the day; an XML
# file but for its FecEnvio (the time it was written); QUENARA.RUN by the
# tables it names, which runs wrote them (their ids are each run's own) told
# apart alike.
same_file() {
    case "$1" in
        */QUENARA.RUN)
            runs() { awk '!($2 in n) { n[$2] = ++k } { print $1, n[$2] }' "$1"; }
            [ "$(runs "$1")" = "$(runs "$2")" ]
            ;;
        */valormin.dbf | */ENVIOS.DBF | */ENCA*_ag*.DBF)
            [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] && /usr/bin/python3 - "$1" "$2" <<'PY'
import datetime
import sys
import dbfread
def rows(name):
    table = dbfread.DBF(name)
    day = lambda v: v.date() if isinstance(v, datetime.datetime) else v
    return table.field_names, [{k: day(v) for k, v in r.items()} for r in table]
sys.exit(rows(sys.argv[1]) != rows(sys.argv[2]))
PY
            ;;
        */envios-*.xls | */encabezado*_ag*.xls)
            [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] && /usr/bin/python3 - "$1" "$2" <<'PY'
import math
import sys
import xlrd
def cells(name):
    sheet = xlrd.open_workbook(name).sheet_by_index(0)
    return [[(c.ctype, math.floor(c.value) if c.ctype == xlrd.XL_CELL_DATE else c.value) for c in sheet.row(r)]
            for r in range(sheet.nrows)]
sys.exit(cells(sys.argv[1]) != cells(sys.argv[2]))
PY
            ;;
        */Dmuisca_*.xml)
            sent() { LC_ALL=C sed 's|<FecEnvio>[^<]*</FecEnvio>|<FecEnvio/>|' "$1"; }
            cmp -s <(sent "$1") <(sent "$2")
            ;;
        *.dbf | *.DBF) cmp -s -n 1 "$1" "$2" && cmp -s -i 4 "$1" "$2" ;;
        *) cmp -s "$1" "$2" ;;
    esac
}

# The messages of the Linux program's run in folder A (its log A.log) and of
# the Windows program's in B, the folders' own names aside.
same_messages() {  # same_messages A B
    diff <(sed "s|$1|DEMO|g" "$1.log") <(sed 's|\r$||; s|\\|/|g' "$2.log" | sed "s|Z:$2|DEMO|g")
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
wineserver -w
wine "$REPO/build-win/bin/quenara-demo.exe" "$W/windows-demo" --movimientos 5000 >/dev/null
same_tree "$W/linux" "$W/windows-demo"
echo "windows: the demo installation is the same"

cp -r "$W/linux" "$W/windows"
cp -r "$W/linux" "$W/share"
cp -r "$W/linux" "$W/export-linux"
cp -r "$W/linux" "$W/export-windows"
run_all "$W/linux" "$REPO/build/bin/quenara-cli"
wineserver -w
run_all "$W/windows" wine "$REPO/build-win/bin/quenara-cli.exe"
same_tree "$W/linux" "$W/windows"
# The messages too, once the folders are written alike.
same_messages "$W/linux" "$W/windows"
echo "windows: every table, worksheet and message of the batch program is the same"

# The installation in a network share, the batch program started there (its
# launch folder \\servidor\contab): Wine's dosdevices/unc holds the share.
mkdir -p "$WINEPREFIX/dosdevices/unc/servidor"
ln -s "$W/share" "$WINEPREFIX/dosdevices/unc/servidor/contab"
CLI=$(winepath -w "$REPO/build-win/bin/quenara-cli.exe")
[[ $CLI == Z:\\* ]] || { echo "windows: winepath gave '$CLI' for the batch program" >&2; exit 1; }
wineserver -w
run_all "$W/share" wine "$REPO/build-win/bin/run-in-folder.exe" '\\servidor\contab' "$CLI"
same_tree "$W/linux" "$W/share"
diff <(sed "s|$W/linux|DEMO|g" "$W/linux.log") \
     <(sed 's|\r$||; s|\\\\servidor\\contab|DEMO|g; s|\\|/|g' "$W/share.log")
echo "windows: the batch program runs from \\\\servidor\\contab as from a folder of the disk"

# Tax year 2025 on both companies: its parameters proposed, every format
# generated and exported to the DIAN's XML files. What stops a format's
# export is the same on both: the same files and messages, each command's
# exit status among them, whichever formats the demo lets through.
export_all() {  # export_all FOLDER PROGRAM...: the commands of EXPORTING on both companies
    local dir=$1
    shift
    (
        cd "$dir"
        for c in EMP01 EMP02; do
            for command in "${EXPORTING[@]}"; do
                status=0
                "$@" $c $command || status=$?
                echo "$c $command: $status"
            done
        done
    ) >"$dir.log" 2>&1
}
EXPORTING=("parametrizar --ag 2025 --deducible PAG" "generar todos --ag 2025" "exportar todos --ag 2025")
export_all "$W/export-linux" "$REPO/build/bin/quenara-cli"
wineserver -w
export_all "$W/export-windows" wine "$REPO/build-win/bin/quenara-cli.exe"
same_tree "$W/export-linux" "$W/export-windows"
same_messages "$W/export-linux" "$W/export-windows"
ls "$W"/export-windows/EMP0?/exogena/Dmuisca_*.xml >/dev/null 2>&1 ||
    { echo "windows: the batch program exported no XML file" >&2; exit 1; }
echo "windows: the XML files the batch program exports, and its messages, are the same"

# The demo with the books of 2025 closed (the same from both demo makers):
# every format of the year generated and exported, alike.
"$REPO/build/bin/quenara-demo" "$W/closed-linux" --movimientos 5000 --ag 2025 >/dev/null
wineserver -w
wine "$REPO/build-win/bin/quenara-demo.exe" "$W/closed-windows" --movimientos 5000 --ag 2025 >/dev/null
same_tree "$W/closed-linux" "$W/closed-windows"
EXPORTING=("generar todos" "exportar todos")
export_all "$W/closed-linux" "$REPO/build/bin/quenara-cli"
wineserver -w
export_all "$W/closed-windows" wine "$REPO/build-win/bin/quenara-cli.exe"
same_tree "$W/closed-linux" "$W/closed-windows"
same_messages "$W/closed-linux" "$W/closed-windows"
for c in EMP01 EMP02; do
    sent=$(ls "$W/closed-windows/$c/exogena" | sed -n 's/^Dmuisca_..\(.....\).*/\1/p' | sort -u | wc -l)
    [ "$sent" = 12 ] || { echo "windows: $c exported $sent of the 12 formats of 2025" >&2; cat "$W/closed-windows.log" >&2; exit 1; }
done
echo "windows: on closed books every format of 2025 is exported, as on Linux"

# The window program, driven from its menus with the same keys on Linux and
# under Wine (tools/windows/drive-window.sh): the header of 1001, format 1001,
# its check, and the consolidation. Both write the same files.
"$REPO/build/bin/quenara-demo" "$W/window-linux" --movimientos 5000 >/dev/null
cp -r "$W/window-linux" "$W/window-windows"
env -u QT_QPA_PLATFORM xvfb-run -a tools/windows/drive-window.sh "$W/window-linux" "$REPO/build/bin/quenara"
wineserver -w
xvfb-run -a tools/windows/drive-window.sh "$W/window-windows" wine "$REPO/build-win/bin/quenara.exe"
for f in EMP01/ENCA1001.DBF EMP01/exogena/form1001.xls EMP01/exogena/validacion1001.xls EMP01/ALLTRACON.DBF EMP01/ERRORES.XLS; do
    [ -f "$W/window-windows/$f" ] || { echo "windows: the window program wrote no $f" >&2; exit 1; }
done
same_tree "$W/window-linux" "$W/window-windows"
echo "windows: the window program writes what the Linux window writes"

# Its messages in a console (Wine's, on a terminal): the accents as they are,
# and the console's code page (850) as it was.
in_console() {  # in_console COMMAND: what a console on a terminal shows
    script -qec "$1" /dev/null | sed -e 's/\x1b\[1C/ /g' -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'
}
wineserver -w
shown=$(cd "$W/windows" && in_console "wine cmd /c 'chcp 850 & $CLI EMP01 generar 1001 --monto1 100000 --monto2 50000 & chcp'")
grep -qx "info: Con Este Monto Base se generará el Formato 1001" <<<"$shown" ||
    { echo "windows: the console shows the accents wrong:" >&2; echo "$shown" >&2; exit 1; }
[ "$(grep -c '^Active code page: 850$' <<<"$shown")" = 2 ] ||
    { echo "windows: the console's code page changed:" >&2; echo "$shown" >&2; exit 1; }
in_console "QUENARA_TEST_CONSOLE=1 wine $REPO/build-win/bin/quenara_core_tests.exe \
    --gtest_filter=TestWindowsFiles.LinesReachTheConsoleWholeWithTheirAccents" >"$SCRATCH/console.log" ||
    { cat "$SCRATCH/console.log" >&2; exit 1; }
echo "windows: a console shows the accents of every line"

# The window program carries its icon, the one Explorer and the Start menu show.
wrestool -l --type=14 build-win/bin/quenara.exe | grep -q IDI_ICON1 ||
    { echo "windows: quenara.exe has no icon" >&2; exit 1; }

# Every program declares itself long-path aware and UTF-8.
for exe in build-win/bin/*.exe; do
    grep -aq 'WindowsSettings">true</longPathAware>' "$exe" && grep -aq 'WindowsSettings">UTF-8</activeCodePage>' "$exe" ||
        { echo "windows: $exe has no manifest" >&2; exit 1; }
done

# The zip: one folder Quenara\, whose programs are where LEAME.txt says
# (C:\Quenara\...); LEAME.txt in CR LF with a UTF-8 byte-order mark.
cmake --build build-win --target package >/dev/null
zip=$(ls build-win/quenara-*-win64.zip)
unzip -Z1 "$zip" >"$SCRATCH/zip.txt"
[ "$(cut -d/ -f1 "$SCRATCH/zip.txt" | sort -u)" = Quenara ]
unzip -p "$zip" Quenara/LEAME.txt >"$SCRATCH/LEAME.txt"
/usr/bin/python3 - "$SCRATCH/LEAME.txt" <<'PY'
import sys
text = open(sys.argv[1], "rb").read()
sys.exit(not text.startswith(b"\xef\xbb\xbf") or text.count(b"\n") != text.count(b"\r\n"))
PY
named=$(grep -ao 'C:\\Quenara\\[A-Za-z0-9_\\.-]*[A-Za-z0-9]' "$SCRATCH/LEAME.txt" | sort -u | sed 's|^C:||; s|\\|/|g; s|^/||')
[ -n "$named" ]
for f in $named; do grep -qx "$f" "$SCRATCH/zip.txt" || { echo "windows: LEAME.txt names $f, not in $zip" >&2; exit 1; }; done
echo "windows: $zip unpacks into Quenara\\ as LEAME.txt says"

# The installer, silently under Wine: what it installs where, the Start-menu
# entry, the entry in the system's list of programs; the installed batch
# program on a launch folder without templates (they come from the
# installation) writes what the Linux build writes; the uninstaller leaves
# nothing of it behind.
cmake --build build-win --target installer >/dev/null
version=$(sed -n 's/^project(Quenara VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=build-win/quenara-$version-setup.exe
[ -f "$setup" ] || { echo "windows: no $setup" >&2; exit 1; }
C=$WINEPREFIX/drive_c
PF="$C/Program Files/Quenara"
MENU="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Quenara"
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenara'
drive_files() { (cd "$C" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort); }
wineserver -w
drive_files >"$SCRATCH/before.txt"
# Wine's prefix says Windows 7, where the programs do not start: the installer
# refuses it and installs nothing. As Windows 10 it installs.
status=0
wine "$setup" /S || status=$?
wineserver -w
[ "$status" != 0 ] && [ ! -e "$PF" ] || { echo "windows: the installer did not refuse Windows 7" >&2; exit 1; }
wine winecfg -v win10
wine "$setup" /S
wineserver -w
for f in bin/quenara.exe bin/quenara-cli.exe bin/quenara-demo.exe share/quenara/FORM1001.ORG share/quenara/ENCA1001.ORG \
         share/doc/quenara/manual/manual.md share/doc/quenara/manual/mensajes.md share/doc/quenara/screenshots/main-menu.png \
         LEAME.txt desinstalar.exe; do
    [ -f "$PF/$f" ] || { echo "windows: the installer put no $f in Program Files\\Quenara" >&2; exit 1; }
done
[ -f "$MENU/Quenara - Manual de usuario.lnk" ] || { echo "windows: no Start-menu entry" >&2; exit 1; }
tr -d '\0' <"$MENU/Quenara - Manual de usuario.lnk" | grep -aqF 'manual\manual.md' || { echo "windows: the Start-menu entry does not open the manual" >&2; exit 1; }
wine reg query "$KEY" /v UninstallString 2>/dev/null | grep -q 'desinstalar.exe' ||
    { echo "windows: the installer registered no uninstaller" >&2; exit 1; }
installed=$(winepath -w "$PF/bin/quenara-cli.exe")
wine "$installed" --version | tr -d '\r' | grep -qx "quenara-cli $version" ||
    { echo "windows: the installed quenara-cli.exe does not tell its version" >&2; exit 1; }
"$REPO/build/bin/quenara-demo" "$W/installed" --movimientos 5000 >/dev/null
rm -f "$W/installed"/FORM*.ORG "$W/installed"/ENCA*.ORG "$W/installed/EMP01/ENCA1001.DBF"
(cd "$W/installed" && wine "$installed" EMP01 generar 1001 --monto1 100000 --monto2 50000) >"$W/installed.log" 2>&1 ||
    { cat "$W/installed.log" >&2; exit 1; }
[ -f "$W/installed/EMP01/ENCA1001.DBF" ] || { echo "windows: the installed templates were not found" >&2; exit 1; }
for f in alltracon1001.dbf form1001.xls; do
    same_file "$W/linux/EMP01/exogena/$f" "$W/installed/EMP01/exogena/$f" ||
        { echo "windows: the installed program's $f differs" >&2; exit 1; }
done
wine "$PF/desinstalar.exe" /S
wineserver -w
drive_files >"$SCRATCH/after.txt"
diff "$SCRATCH/before.txt" "$SCRATCH/after.txt" || { echo "windows: the uninstaller left the files above" >&2; exit 1; }
if wine reg query "$KEY" >/dev/null 2>&1; then echo "windows: the uninstaller left $KEY" >&2; exit 1; fi
echo "windows: $setup installs, runs and uninstalls silently"
