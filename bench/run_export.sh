#!/usr/bin/env bash
# The XML export of tax year 2025 beside what it reads and beside the runs
# that generate its formats, through the batch program on EMP01 of the
# demo with the books of 2025 closed (quenara-demo --ag 2025), where every
# format exports: best of three of each (taken alternately) of `exportar
# todos`, of a cp of the outputs it reads (exogena/alltracon*_ag2025.dbf)
# and of `generar todos`, with the export's ratios to both and each one's
# peak memory, then the files written, their rows and their size.
# Usage: bench/run_export.sh [SCRATCH_DIR]   (needs the build in build/)
#   MOVEMENTS=N   movements of the demo (1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/best-of.sh
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b < a ? b : a) }'; }
most() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

n="${MOVEMENTS:-1000000}"
dir="$SCRATCH/closed-$n"
rm -rf "$dir"
"$BIN/quenara-demo" "$dir" --movimientos "$n" --ag 2025 >/dev/null
company="$dir/EMP01"
(cd "$dir" && "$BIN/quenara-cli" EMP01 generar todos >/dev/null)
# Each export a first one: the files and record of the one before removed.
unsent() { rm -f "$company"/exogena/Dmuisca_*.xml "$company"/exogena/envios-*.xls "$company"/ENVIOS.DBF; }
read_by_export=("$company"/exogena/alltracon*_ag2025.dbf)
sync; cat "${read_by_export[@]}" "$company/todos.dbf" >/dev/null  # a warm page cache

exp_wall=999999; exp_kb=0; cp_wall=999999; gen_wall=999999; gen_kb=0
for _ in 1 2 3; do
  unsent; sync
  read -r w kb < <(cd "$dir" && seconds "$BIN/quenara-cli" EMP01 exportar todos)
  sync
  exp_wall=$(least "$exp_wall" "$w"); exp_kb=$(most "$exp_kb" "$kb")
  rm -rf "$SCRATCH/copy"; mkdir -p "$SCRATCH/copy"
  read -r w _ < <(seconds cp "${read_by_export[@]}" "$SCRATCH/copy/")
  sync
  cp_wall=$(least "$cp_wall" "$w")
  read -r w kb < <(cd "$dir" && seconds "$BIN/quenara-cli" EMP01 generar todos)
  sync
  gen_wall=$(least "$gen_wall" "$w"); gen_kb=$(most "$gen_kb" "$kb")
done
rm -rf "$SCRATCH/copy"
unsent
(cd "$dir" && "$BIN/quenara-cli" EMP01 exportar todos >/dev/null)
files=$(ls "$company"/exogena/Dmuisca_*.xml | wc -l)
rows=$(cat "$company"/exogena/Dmuisca_*.xml | grep -c '^  <[a-z]' || true)
bytes=$(cat "$company"/exogena/Dmuisca_*.xml | wc -c)
read_bytes=$(cat "${read_by_export[@]}" | wc -c)
printf "%d movements in EMP01, %d cores; %d files, %d rows, %.1f MB of XML from %.1f MB of outputs\n" \
  "$n" "$(nproc)" "$files" "$rows" "$(awk -v b="$bytes" 'BEGIN { print b / 1048576 }')" \
  "$(awk -v b="$read_bytes" 'BEGIN { print b / 1048576 }')"
printf "%-16s %10s %10s\n" "" "wall (s)" "peak (MB)"
awk -v ew="$exp_wall" -v ek="$exp_kb" -v cw="$cp_wall" -v gw="$gen_wall" -v gk="$gen_kb" 'BEGIN {
  printf "%-16s %10.2f %10.0f\n", "exportar todos", ew, ek / 1024
  printf "%-16s %10.2f %10s\n", "cp of its input", cw, "-"
  printf "%-16s %10.2f %10.0f\n", "generar todos", gw, gk / 1024
  printf "export/cp: %.1f   export/generate: %.2f\n", (cw > 0 ? ew / cw : 0), (gw > 0 ? ew / gw : 0) }'
