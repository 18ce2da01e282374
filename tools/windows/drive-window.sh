#!/usr/bin/env bash
# Drives the window program as the accountant would, with the keyboard, on
# the X display DISPLAY (run it under xvfb-run; the window manager icewm is
# started for the windows' focus): in the launch folder DIR, company EMP01,
# it opens "Carita " → "Encabezado" → "Encabezado 1001" and saves the header
# with the year 2012, runs "Formatos " → "Formato 1001" with the minimum
# amounts 100000 and 50000, validates it ("Validar " → "Formato 1001") and
# leaves by "Salir "; then it starts the program again with --consolidar and
# consolidates January to December (the demo's EMP01 has an errores table,
# so ERRORES.XLS is written and told too). Every message box is answered with Enter.
# The same keys drive the Linux program and the Windows one under Wine, so
# the files they write can be compared.
#
#   xvfb-run -a tools/windows/drive-window.sh DIR PROGRAM...   # e.g. wine quenara.exe
set -euo pipefail
DIR=$1
shift
WAIT=${DRIVE_WAIT:-60}   # seconds a window may take to appear

icewm >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1

fail() { echo "drive-window: $*" >&2; exit 1; }
active() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
key() { xdotool key --delay 60 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.2; }
# wait_for NAME: until the active window is named NAME (a prefix of its name).
wait_for() {
    local i
    for ((i = 0; i < WAIT * 5; i++)); do
        case "$(active)" in "$1"*) return 0 ;; esac
        sleep 0.2
    done
    fail "no window \"$1\" after $WAIT s (the active one: \"$(active)\")"
}
# try_focus ID: makes the window ID the active one; false when it is gone
# (a passing notice) or will not be. The window manager gives no focus of its
# own to a program under Wine, and Wine leaves no window active once a
# message box closes.
try_focus() {
    local i
    for ((i = 0; i < WAIT * 2; i++)); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 1
        xdotool windowfocus "$1" windowactivate "$1" 2>/dev/null || true
        sleep 0.5
    done
    return 1
}
focus() { try_focus "$1" || fail "the window $1 cannot be made active"; }
# answer: Enter on the message box that comes next: a window of the program's
# own, neither the main window nor one seen before, that stays.
seen=""
answer() {
    local i w
    for ((i = 0; i < WAIT * 5; i++)); do
        for w in $(xdotool search --onlyvisible --name "^Quenara" 2>/dev/null); do
            if [ "$w" != "$main" ] && [[ " $seen " != *" $w "* ]]; then
                seen="$seen $w"
                if try_focus "$w"; then
                    sleep 0.3
                    key Return
                    return 0
                fi
            fi
        done
        sleep 0.2
    done
    fail "no message box after $WAIT s (the active window: \"$(active)\")"
}
# find_window REGEX: the visible window whose name matches, once it is there.
find_window() {
    timeout $WAIT xdotool search --sync --onlyvisible --name "$1" | head -n1 | grep . ||
        fail "no window \"$1\" after $WAIT s"
}
# wait_file FILE: until the program has written FILE (in DIR).
wait_file() {
    local i
    for ((i = 0; i < WAIT * 5; i++)); do
        [ -f "$DIR/$1" ] && return 0
        sleep 0.2
    done
    fail "the program wrote no $1 after $WAIT s"
}
# run_program ARGS...: starts the program in DIR, waits for its main window.
run_program() {
    (cd "$DIR" && exec "$@" >>"$DIR.drive.log" 2>&1) &
    program=$!
    # Found by its caption and brought to the front: the window manager
    # gives no focus of its own to a program under Wine.
    main=$(find_window "^Quenara    Version")
    focus "$main"
    wait_for "Quenara    Version"
    sleep 1
}
# leave: "Salir " → "Salir", and the program ends.
leave() {
    focus "$main"
    key alt+s
    key Return
    local i
    for ((i = 0; i < WAIT * 5; i++)); do
        kill -0 $program 2>/dev/null || { wait $program; return; }
        sleep 0.2
    done
    fail "the program did not end after \"Salir\""
}

run_program "$@" EMP01
# The header of 1001: stored, so it opens locked; "Editar", the year, and
# "Guardar" (seven boxes down).
key alt+c
key Return
key Return
key space
key ctrl+a
type_text 2012
for _ in 1 2 3 4 5 6 7; do key Tab; done
key space
wait_file EMP01/exogena/enca1001.dbf
# Format 1001 with its two minimum amounts: "Aceptar", its notice, the end.
focus "$main"
key alt+f
key Return
focus "$(find_window "^Monto M")"
key ctrl+a
type_text 100000
key Tab
key ctrl+a
type_text 50000
key alt+a
answer
answer
# The check of 1001: its count, then its screen.
focus "$main"
key alt+v
key Return
answer
wait_file EMP01/exogena/validacion1001.xls
sleep 1
leave

# The consolidation, January to December.
run_program "$@" EMP01 --consolidar
type_text e
key Tab
type_text d
key Tab
key space
# The demo's company has inconsistent third parties: ERRORES.XLS is told
# first, then the end.
answer
answer
sleep 1
leave
