#!/usr/bin/env bash
# The consolidation and every developed format (the first edition's, then
# those of tax year 2025) through the batch program on the demo company
# EMP01, each one beside a `cp` of the tables it reads, so that the figures
# say how far the work is from merely reading and writing its input once. Each work and its cp are taken as three alternating pairs
# (work, cp, work, cp, work, cp) and the median of the three is reported, on
# all cores and again pinned to two cores (taskset -c 0,1, or the pair given).
# A second baseline copies the same files and syncs them, as durable as the
# tables the program commits.
#
#   bench/run_all.sh [--movimientos N] [--dir DIR] [--solo "WORKS"] [--sin-dos-nucleos] [--nucleos X,Y]
#                    [--veces K]
#     --movimientos N    movements of EMP01's todos.dbf (default 1000000)
#     --dir DIR          the demo installation (default ${TMPDIR:-/tmp}/quenara-bench-all);
#                        reused when it was made by these scripts with the same N
#     --solo "WORKS"     only these rows: format numbers and/or "consolidar",
#                        e.g. --solo "1001 1002 consolidar"; "ag2025" the formats
#                        of tax year 2025 (a number takes both editions' rows)
#     --sin-dos-nucleos  only the runs on all cores (a 10,000,000-movement run
#                        fits in about half the time)
#     --nucleos X,Y      the two cores of the pinned runs (default 0,1)
#     --veces K          alternating pairs per row (default 3; odd, the median is taken)
#
# On a virtual machine the host may take much of its processors' time; the
# time it took during the run (steal in /proc/stat) is printed under the
# table, so that a disturbed run is told from a quiet one.
#
# Needs the build in build/ and /usr/bin/time (Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$PWD/build/bin"

source bench/company.sh
movements=1000000
dir="${TMPDIR:-/tmp}/quenara-bench-all"
only=""
two_cores=yes
pair="0,1"
times=3
while (($#)); do
  case "$1" in
    --movimientos) movements="${2:?--movimientos needs a number}"; shift 2 ;;
    --dir) dir="${2:?--dir needs a folder}"; shift 2 ;;
    --solo) only="${2?--solo needs a list of works}"; shift 2 ;;
    --sin-dos-nucleos) two_cores=no; shift ;;
    --nucleos) pair="${2:?--nucleos needs two cores, e.g. 6,7}"; shift 2 ;;
    --veces) times="${2:?--veces needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done
[[ "$movements" =~ ^[0-9]+$ ]] || { echo "--movimientos: not a number: $movements" >&2; exit 2; }
[[ "$pair" =~ ^[0-9]+,[0-9]+$ ]] || { echo "--nucleos: not two cores: $pair" >&2; exit 2; }
[[ "$times" =~ ^[0-9]*[13579]$ ]] || { echo "--veces: not an odd number: $times" >&2; exit 2; }

# Fail early and plainly on a missing tool rather than half-way through the table.
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time: apt-get install time" >&2; exit 2; }
command -v taskset >/dev/null || { echo "missing taskset (package util-linux)" >&2; exit 2; }
for tool in quenara-demo quenara-cli; do
  [[ -x "$BIN/$tool" ]] || { echo "missing $BIN/$tool: build first (ninja -C build)" >&2; exit 2; }
done
(($(nproc) >= 2)) || { echo "the two-core runs need at least two cores" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quenara-bench-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs a command, failing the whole script with its output shown when it does
# not exit 0, so that a broken format never turns into a quietly fast row.
run_or_die() {
  if ! "$@" >"$scratch/out" 2>&1; then
    echo "failed: $*" >&2
    cat "$scratch/out" >&2
    exit 1
  fi
}

bench_company "$BIN" "$movements" "$dir"

# The processors' time so far that the host took (steal) and that this
# machine used (user, nice, system, irq, softirq), in clock ticks.
cpu_ticks() { awk '/^cpu / { print $9 + 0, $2 + $3 + $4 + $7 + $8 }' /proc/stat; }
read -r steal_before used_before < <(cpu_ticks)
company="$dir/EMP01"

# Runs "$@" in the launch folder (see bench_timed).
timed() { bench_timed "$dir" "$@"; }

median() { printf '%s\n' "$@" | sort -g | sed -n "$(($# / 2 + 1))p"; }

# One row of the table: the work ($1 its name, $2 "all" or "2", $3 the input
# files as one space-separated string, $4 the files the cp beside it copies,
# empty for the input files, the rest the quenara-cli arguments).
rows=()
measure() {
  local name="$1" cores="$2" inputs="$3" copied="$4"; shift 4
  local pin=()
  [[ "$cores" == "2" ]] && pin=(taskset -c "$pair")
  local -a files copy walls=() peaks=() cps=() syncs=()
  read -r -a files <<<"$inputs"
  read -r -a copy <<<"${copied:-$inputs}"
  local bytes
  bytes=$(stat -c %s "${files[@]}" | awk '{ s += $1 } END { print s }')
  cat "${files[@]}" >/dev/null  # both sides start from a warm page cache
  local w
  for ((i = 0; i < times; i++)); do
    timed "${pin[@]}" "$BIN/quenara-cli" EMP01 "$@"
    walls+=("$wall"); peaks+=("$kb")
    timed "${pin[@]}" cp "${copy[@]}" "$scratch/copy/"
    cps+=("$wall")
    rm -f "$scratch/copy/"*
    # The program syncs every table it commits, so that a power cut leaves
    # the old table or the new one; the same copy made as durable is the
    # fair floor for work that mostly writes.
    timed "${pin[@]}" bash -c 'cp -- "${@:2}" "$1/" && sync -- "$1"/*' _ "$scratch/copy" "${copy[@]}"
    syncs+=("$wall")
    rm -f "$scratch/copy/"*
  done
  w=$(median "${walls[@]}"); kb=$(median "${peaks[@]}")
  local cpw syw
  cpw=$(median "${cps[@]}")
  syw=$(median "${syncs[@]}")
  # The set's formats have an aim: at most 1.2 x cp on all cores, 2 x on two.
  local aim=0
  [[ "$name" == ag2025* ]] && aim=$([[ "$cores" == 2 ]] && echo 2 || echo 1.2)
  rows+=("$(awk -v n="$name" -v c="$cores" -v w="$w" -v cp="$cpw" -v sy="$syw" -v kb="$kb" -v b="$bytes" -v aim="$aim" 'BEGIN {
    printf "%-20s %5s %9.2f %7s %12s %10.0f %8.2f%s", n, c, w, (cp > 0 ? sprintf("%.1f", w / cp) : "-"),
      (sy > 0 ? sprintf("%.1f", w / sy) : "-"), kb / 1024, kb * 1024 / b, (aim > 0 && cp > 0 && w / cp > aim ? " !" : "") }')")
  echo "  done: $name, $cores cores" >&2
}
mkdir -p "$scratch/copy"

# What each work reads, as the cp beside it copies it.
monthly=""
for m in 00 01 02 03 04 05 06 07 08 09 10 11 12; do monthly+="$company/TRACON$m.DBF "; done
todos="$company/todos.dbf"
# What the consolidation writes: its cp copies these (from its own first run),
# as the work is mostly writing them.
consolidated=""
for t in ALLTRACON.DBF ALLTRACON.idx ALLTRACONX.DBF alltracony.DBF PARTE1.DBF TMDIRX1.DBF TMDIRX1.idx ERRORES.XLS; do
  consolidated+="$company/$t "
done

# The consolidation comes first: 1004 and 1044 need its ALLTRACON.
works=(
  "consolidar 1 12|$monthly|consolidar 1 12|$consolidated"
  "generar 1001|$todos|generar 1001 --monto1 500000 --monto2 100000"
  "generar 1002|$todos|generar 1002"
  "generar 1003|$todos|generar 1003"
  "generar 1004|$todos|generar 1004"
  "generar 1005|$todos|generar 1005"
  "generar 1006|$todos|generar 1006"
  "generar 1007|$todos|generar 1007 --monto1 500000"
  "generar 1008|$todos $company/todoscxc.dbf|generar 1008 --monto1 500000"
  "generar 1009|$todos $company/todoscxp.dbf|generar 1009 --monto1 500000"
  "generar 1010|$todos|generar 1010"
  "generar 1011|$todos|generar 1011"
  "generar 1012|$todos|generar 1012"
  "generar 1043|$todos|generar 1043 --monto1 500000 --monto2 100000"
  "generar 1044|$todos|generar 1044"
  "generar 1045|$todos|generar 1045"
)
# The formats of tax year 2025 on the same company and the same todos, after
# the first edition's (whose parameters they are proposed from, once, untimed).
for f in 1001 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 2276; do
  inputs=$todos
  [[ "$f" == 1008 ]] && inputs+=" $company/todoscxc.dbf"
  [[ "$f" == 1009 ]] && inputs+=" $company/todoscxp.dbf"
  works+=("ag2025 $f|$inputs|generar $f --ag 2025")
done
parametrized=no
for entry in "${works[@]}"; do
  IFS='|' read -r name inputs args copied <<<"$entry"
  bench_selected "$name" "$only" || continue
  if [[ "$name" == ag2025* && "$parametrized" == no ]]; then
    run_or_die bash -c 'cd "$1" && "$2/quenara-cli" EMP01 parametrizar --ag 2025 --deducible PAG' _ "$dir" "$BIN"
    parametrized=yes
  fi
  # Once the set's formats have run, the company's headers tell tax year 2025
  # and a command without --ag takes it: the first edition's name a year of theirs.
  [[ "$name" == generar* ]] && args+=" --ag 2024"
  read -r -a argv <<<"$args"
  measure "$name" all "$inputs" "$copied" "${argv[@]}"
  if [[ "$two_cores" == yes ]]; then measure "$name" 2 "$inputs" "$copied" "${argv[@]}"; fi
done
((${#rows[@]})) || { echo "--solo \"$only\" names no work" >&2; exit 2; }

pairs="$times alternating pairs"
[[ "$times" == 3 ]] && pairs="three alternating pairs"
printf '%d movements in EMP01, %d cores; median of %s (work, cp)\n' "$movements" "$(nproc)" "$pairs"
printf '%-20s %5s %9s %7s %12s %10s %8s\n' "work" "cores" "wall (s)" "x cp" "x cp+sync" "peak (MB)" "x input"
printf '%s\n' "${rows[@]}"
read -r steal_after used_after < <(cpu_ticks)
if printf '%s\n' "${rows[@]}" | grep -q ' !$'; then
  echo '! a format of tax year 2025 above its aim (1.2 x cp on all cores, 2 x on two)'
fi
awk -v s="$((steal_after - steal_before))" -v u="$((used_after - used_before))" -v hz="$(getconf CLK_TCK)" 'BEGIN {
  printf "processor time during the run: %.1f s used here, %.1f s taken by the host (steal)\n", u / hz, s / hz }'
