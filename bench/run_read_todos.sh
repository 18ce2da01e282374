#!/usr/bin/env bash
# Times the streaming read of a large todos.dbf (read_todos: the movements of
# group 01 with the columns of format 1001) against `wc -l` over the same
# file, both from the page cache, and compares the reader's peak memory with
# the file's size.
#
#   bench/run_read_todos.sh [BUILD_DIR]     (default: the build folder beside bench/)
#   MOVIMIENTOS=1000000 RUNS=3 bench/run_read_todos.sh build-bench
#
# Needs /usr/bin/time (Debian package "time").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
movements=${MOVIMIENTOS:-1000000}
runs=${RUNS:-3}

if [[ ! -x /usr/bin/time ]]; then
    echo "falta /usr/bin/time: apt-get install time" >&2
    exit 2
fi
for tool in quenara-demo read_todos; do
    [[ -x "$build/bin/$tool" ]] || { echo "falta $build/bin/$tool (ninja -C $build $tool)" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/read_todos.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "Empresa de demostración de $movements movimientos en $scratch"
"$build/bin/quenara-demo" "$scratch/demo" --movimientos "$movements" > /dev/null
todos="$scratch/demo/EMP01/todos.dbf"
bytes=$(stat -c %s "$todos")
cat "$todos" > /dev/null  # both readers start from the page cache

# Runs a command under /usr/bin/time -v; sets wall (seconds) and rss (KB).
measure() {
    /usr/bin/time -v -o "$scratch/time" "$@" > "$scratch/out"
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$scratch/time")
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$scratch/time")
}

best() {  # the fastest of $runs runs, and the highest peak
    local bw="" br=0
    for ((i = 0; i < runs; i++)); do
        measure "$@"
        if [[ -z "$bw" ]] || awk -v a="$wall" -v b="$bw" 'BEGIN { exit !(a < b) }'; then bw=$wall; fi
        (( rss > br )) && br=$rss
    done
    wall=$bw
    rss=$br
}

best wc -l "$todos"
wc_wall=$wall
wc_rss=$rss
best "$build/bin/read_todos" "$todos"
read_wall=$wall
read_rss=$rss
rows=$(cat "$scratch/out")

awk -v bytes="$bytes" -v rows="$rows" -v ww="$wc_wall" -v wr="$wc_rss" -v rw="$read_wall" -v rr="$read_rss" 'BEGIN {
    mb = bytes / 1048576
    printf "todos.dbf:            %.1f MB, %d filas del grupo 01\n", mb, rows
    printf "wc -l:                %.2f s, pico %.1f MB\n", ww, wr / 1024
    printf "read_todos:           %.2f s, pico %.1f MB\n", rw, rr / 1024
    printf "tiempo read/wc:       %.2f (meta: 3 o menos)\n", (ww > 0 ? rw / ww : 0)
    printf "memoria pico/archivo: %.3f (meta: menos de 0.333)\n", rr * 1024 / bytes
}'
