#!/usr/bin/env bash
# The check before submission of format 1001 beside the run that generates
# it, through the batch program on the demo company of 1,000,000 movements:
# best of three of each (taken alternately), side by side, with the ratio
# validate/generate (the aim is at most 0.5) and each one's peak memory,
# then the report's files and the problems each holds.
# Usage: bench/run_validate1001.sh [SCRATCH_DIR]   (needs the build in build/)
#   MOVEMENTS=N   movements of the demo (1000000)
#   SPLIT=P       every account of FORM1001 split at P per cent (33.33 gives
#                 fractions of a peso: more problems than one sheet holds)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/best-of.sh

n="${MOVEMENTS:-1000000}"
dir="$SCRATCH/demo-$n"
rm -rf "$dir"
"$BIN/quenara-demo" "$dir" --movimientos "$n" >/dev/null
if [ -n "${SPLIT:-}" ]; then
  /usr/bin/python3 - "$dir/EMP01/FORM1001.DBF" "$SPLIT" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
for r in t:
    with r:
        r.porcenta = float(sys.argv[2])
t.close()
PY
fi
todos="$dir/EMP01/todos.dbf"
(cd "$dir" && "$BIN/quenara-cli" EMP01 iniciar >/dev/null)
sync; cat "$todos" >/dev/null  # a warm page cache, nothing left to write back
gen_wall=999999; gen_kb=0; val_wall=999999; val_kb=0
for _ in 1 2 3; do
  read -r w kb < <(cd "$dir" && seconds "$BIN/quenara-cli" EMP01 generar 1001)
  sync
  gen_wall=$(awk -v a="$gen_wall" -v b="$w" 'BEGIN { print (b < a ? b : a) }')
  gen_kb=$(awk -v a="$gen_kb" -v b="$kb" 'BEGIN { print (b > a ? b : a) }')
  # Exit status 1 (problems found) is the check's answer, not a failure.
  read -r w kb < <(cd "$dir" && seconds "$BIN/quenara-cli" EMP01 validar 1001)
  sync
  val_wall=$(awk -v a="$val_wall" -v b="$w" 'BEGIN { print (b < a ? b : a) }')
  val_kb=$(awk -v a="$val_kb" -v b="$kb" 'BEGIN { print (b > a ? b : a) }')
done
found=$(cd "$dir" && "$BIN/quenara-cli" EMP01 validar 1001 | sed -n 's/^info: Validación Formato 1001: //p' || true)
out_rows=$(od -An -t u4 -j4 -N4 "$dir/EMP01/exogena/alltracon1001.dbf" | tr -d ' ')  # the header's record count
printf "%d movements, %s rows of alltracon1001 (%s)\n" "$n" "$out_rows" "$found"
printf "%-16s %10s %10s\n" "" "wall (s)" "peak (MB)"
awk -v gw="$gen_wall" -v gk="$gen_kb" -v vw="$val_wall" -v vk="$val_kb" 'BEGIN {
  printf "%-16s %10.2f %10.0f\n", "generar 1001", gw, gk/1024
  printf "%-16s %10.2f %10.0f\n", "validar 1001", vw, vk/1024
  printf "validate/generate: %.2f\n", (gw > 0 ? vw/gw : 0) }'
(cd "$dir/EMP01/exogena" && /usr/bin/python3 - <<'PY'
import glob, xlrd
files = sorted(glob.glob('validacion1001*.xls'), key=lambda f: int(f[15:-4] or 0))
rows = [xlrd.open_workbook(f).sheet_by_index(0).nrows - 1 for f in files]
for f, r in zip(files, rows):
    print("%-26s %6d problems" % (f, r))
print("%-26s %6d problems" % ("report", sum(rows)))
PY
)
