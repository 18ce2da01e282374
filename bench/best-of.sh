# Sourced by the best-of-three benchmarks (bench/run_format1001.sh,
# run_validate1001.sh, run_export.sh), from the repository's root with the
# script's arguments: BIN the build's programs, SCRATCH the folder given
# (else a new one), and `seconds COMMAND...`, its wall time and peak memory
# in KB on one line.
BIN="$PWD/build/bin"
SCRATCH="${1:-$(mktemp -d /tmp/quenara-bench-XXXXXX)}"
mkdir -p "$SCRATCH"
seconds() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
