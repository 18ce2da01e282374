#!/usr/bin/env bash
# Format 1001 through the batch program on demo companies of 1,000,000 and
# 2,000,000 movements. Reports, from one run: the generator's wall time beside
# copying todos.dbf (a read and a write of every byte), its peak memory beside
# the size of todos.dbf, and how the time grows from 1M to 2M movements
# (best of three runs of each; the peak is the largest of the three).
# Usage: bench/run_format1001.sh [SCRATCH_DIR]   (needs the build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/best-of.sh

declare -A WALL
for n in 1000000 2000000; do
  dir="$SCRATCH/demo-$n"
  rm -rf "$dir"
  "$BIN/quenara-demo" "$dir" --movimientos "$n" >/dev/null
  todos="$dir/EMP01/todos.dbf"
  size=$(stat -c %s "$todos")
  (cd "$dir" && "$BIN/quenara-cli" EMP01 iniciar >/dev/null)
  sync; cat "$todos" >/dev/null  # both runs start from a warm page cache, nothing left to write back
  # Best of three of each, taken alternately, so a busy disk weighs on both alike.
  cp_wall=999999; gen_wall=999999; gen_kb=0
  for _ in 1 2 3; do
    read -r w _ < <(seconds cp "$todos" "$SCRATCH/copy.dbf")
    rm -f "$SCRATCH/copy.dbf"; sync
    cp_wall=$(awk -v a="$cp_wall" -v b="$w" 'BEGIN { print (b < a ? b : a) }')
    read -r w kb < <(cd "$dir" && seconds "$BIN/quenara-cli" EMP01 generar 1001)
    sync
    gen_wall=$(awk -v a="$gen_wall" -v b="$w" 'BEGIN { print (b < a ? b : a) }')
    gen_kb=$(awk -v a="$gen_kb" -v b="$kb" 'BEGIN { print (b > a ? b : a) }')
  done
  WALL[$n]=$gen_wall
  rows=$(cd "$dir/EMP01" && ls exogena/form1001*.xls | wc -l)
  awk -v n="$n" -v size="$size" -v cpw="$cp_wall" -v gw="$gen_wall" -v kb="$gen_kb" -v files="$rows" 'BEGIN {
    printf "%d movements: todos.dbf %.0f MB; cp %.2f s; generar 1001 %.2f s (%.2f x cp); peak %.0f MB (%.2f of the file); %d worksheets\n",
      n, size/1048576, cpw, gw, (cpw > 0 ? gw/cpw : 0), kb/1024, kb*1024/size, files }'
done
awk -v a="${WALL[1000000]}" -v b="${WALL[2000000]}" 'BEGIN { printf "growth 2M/1M: %.2f\n", (a > 0 ? b/a : 0) }'
