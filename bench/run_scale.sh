#!/usr/bin/env bash
# How the consolidation and every developed format grow from a company of
# 1,000,000 movements to one of 10,000,000: for each work, through the batch
# program on EMP01 with the options of bench/run_all.sh, the wall time at the
# two sizes and its growth (time large / time small; proportional growth is
# 10), and the peak memory over the bytes of the tables the work reads
# (todos.dbf, with todoscxc.dbf for 1008 and todoscxp.dbf for 1009; the
# thirteen monthly tables for the consolidation) at each size. The runs
# alternate (small, large, small, large, ...) and the medians are reported.
# A row marked "!" misses an aim: growth above 11 or memory above 0.3 of the input.
#
#   bench/run_scale.sh [--pequena N] [--grande N] [--dir-pequena DIR] [--dir-grande DIR]
#                      [--solo "WORKS"] [--veces K]
#     --pequena N        movements of the small company (default 1000000)
#     --grande N         movements of the large company (default 10000000; about 9 GB
#                        in todos.dbf and 18 GB in all)
#     --dir-pequena DIR  its installation (default ${TMPDIR:-/tmp}/quenara-bench-all)
#     --dir-grande DIR   its installation (default ${TMPDIR:-/tmp}/quenara-bench-10m)
#                        both made as bench/run_all.sh makes them, or reused
#     --solo "WORKS"     only these works: format numbers and/or "consolidar"
#     --veces K          runs of each work at each size (default 3)
#
# Needs the build in build/ and /usr/bin/time (Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$PWD/build/bin"
source bench/company.sh

small=1000000
large=10000000
small_dir="${TMPDIR:-/tmp}/quenara-bench-all"
large_dir="${TMPDIR:-/tmp}/quenara-bench-10m"
only=""
times=3
while (($#)); do
  case "$1" in
    --pequena) small="${2:?--pequena needs a number}"; shift 2 ;;
    --grande) large="${2:?--grande needs a number}"; shift 2 ;;
    --dir-pequena) small_dir="${2:?--dir-pequena needs a folder}"; shift 2 ;;
    --dir-grande) large_dir="${2:?--dir-grande needs a folder}"; shift 2 ;;
    --solo) only="${2?--solo needs a list of works}"; shift 2 ;;
    --veces) times="${2:?--veces needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done
for n in "$small" "$large" "$times"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "not a number: $n" >&2; exit 2; }
done
[[ "$small_dir" != "$large_dir" ]] || { echo "the two companies need two folders" >&2; exit 2; }

[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time: apt-get install time" >&2; exit 2; }
for tool in quenara-demo quenara-cli; do
  [[ -x "$BIN/$tool" ]] || { echo "missing $BIN/$tool: build first (ninja -C build)" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quenara-bench-scale.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

bench_company "$BIN" "$small" "$small_dir"
bench_company "$BIN" "$large" "$large_dir"

# Runs the batch program on EMP01 in launch folder $1 (see bench_timed).
timed() {
  local where="$1"; shift
  bench_timed "$where" "$BIN/quenara-cli" EMP01 "$@"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Bytes of the tables named (relative to EMP01) in $2, in installation $1.
input_bytes() {
  local company="$1/EMP01" f files=()
  for f in $2; do files+=("$company/$f"); done
  stat -c %s "${files[@]}" | awk '{ s += $1 } END { print s }'
}
warm() {
  local company="$1/EMP01" f
  for f in $2; do cat "$company/$f" >/dev/null; done
}

monthly="TRACON00.DBF TRACON01.DBF TRACON02.DBF TRACON03.DBF TRACON04.DBF TRACON05.DBF TRACON06.DBF"
monthly+=" TRACON07.DBF TRACON08.DBF TRACON09.DBF TRACON10.DBF TRACON11.DBF TRACON12.DBF"
# name|tables read|quenara-cli arguments, as in bench/run_all.sh; the
# consolidation first, since 1004 and 1044 need its ALLTRACON. A fourth field
# names what else the work reads, warmed before it like the rest but not
# counted in "x input".
works=(
  "consolidar 1 12|$monthly|consolidar 1 12"
  "generar 1001|todos.dbf|generar 1001 --monto1 500000 --monto2 100000"
  "generar 1002|todos.dbf|generar 1002"
  "generar 1003|todos.dbf|generar 1003"
  "generar 1004|todos.dbf|generar 1004|ALLTRACON.DBF"
  "generar 1005|todos.dbf|generar 1005"
  "generar 1006|todos.dbf|generar 1006"
  "generar 1007|todos.dbf|generar 1007 --monto1 500000"
  "generar 1008|todos.dbf todoscxc.dbf|generar 1008 --monto1 500000"
  "generar 1009|todos.dbf todoscxp.dbf|generar 1009 --monto1 500000"
  "generar 1010|todos.dbf|generar 1010"
  "generar 1011|todos.dbf|generar 1011"
  "generar 1012|todos.dbf|generar 1012"
  "generar 1043|todos.dbf|generar 1043 --monto1 500000 --monto2 100000"
  "generar 1044|todos.dbf|generar 1044"
  "generar 1045|todos.dbf|generar 1045"
)

rows=()
for entry in "${works[@]}"; do
  IFS='|' read -r name inputs args also <<<"$entry"
  bench_selected "$name" "$only" || continue
  read -r -a argv <<<"$args"
  sw=() sk=() lw=() lk=()
  for ((i = 0; i < times; ++i)); do
    warm "$small_dir" "$inputs ${also:-}"
    timed "$small_dir" "${argv[@]}"
    sw+=("$wall"); sk+=("$kb")
    warm "$large_dir" "$inputs ${also:-}"
    timed "$large_dir" "${argv[@]}"
    lw+=("$wall"); lk+=("$kb")
  done
  rows+=("$(awk -v n="$name" -v sw="$(median "${sw[@]}")" -v lw="$(median "${lw[@]}")" \
    -v sk="$(median "${sk[@]}")" -v lk="$(median "${lk[@]}")" \
    -v sb="$(input_bytes "$small_dir" "$inputs")" -v lb="$(input_bytes "$large_dir" "$inputs")" 'BEGIN {
      g = (sw > 0 ? lw / sw : 0); sm = sk * 1024 / sb; lm = lk * 1024 / lb
      printf "%-16s %8.2f %9.2f %7.1f %9.0f %7.3f %9.0f %7.3f%s", n, sw, lw, g, sk / 1024, sm, lk / 1024, lm,
        (g > 11 || sm > 0.3 || lm > 0.3 ? " !" : "") }')")
  echo "  done: $name" >&2
done
((${#rows[@]})) || { echo "--solo \"$only\" names no work" >&2; exit 2; }

printf 'EMP01 with %d and %d movements, %d cores; median of %d alternating runs\n' "$small" "$large" "$(nproc)" "$times"
printf '%-16s %8s %9s %7s %9s %7s %9s %7s\n' "work" "wall S" "wall L" "L/S" "peak S MB" "x input" "peak L MB" "x input"
printf '%s\n' "${rows[@]}"
