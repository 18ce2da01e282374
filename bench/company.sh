# Sourced by the benchmark scripts: the demo installation they time on.
#
#   bench_company BIN MOVEMENTS DIR
#
# Makes a demo installation of MOVEMENTS movements in DIR and runs the
# start-up on EMP01 once, so that no timed run pays for it; or reuses the one
# made there before with the same number of movements. The marker is written
# only after the demo and the start-up have both succeeded, so an interrupted
# build is never reused; a folder that has no marker and is not empty is
# someone else's and is refused rather than deleted.
bench_company() {
  local bin="$1" movements="$2" dir="$3"
  local marker="$dir/.quenara-bench-movimientos"
  if [[ -f "$marker" && "$(cat "$marker")" == "$movements" ]]; then
    echo "reusing the demo installation in $dir ($movements movements)"
    return 0
  fi
  if [[ -e "$dir" && ! -f "$marker" && -n "$(ls -A "$dir" 2>/dev/null)" ]]; then
    echo "$dir exists and was not made by these scripts; choose another --dir" >&2
    exit 2
  fi
  echo "making the demo installation in $dir ($movements movements)"
  rm -rf "$dir"
  local log
  log=$(mktemp "${TMPDIR:-/tmp}/quenara-bench-company.XXXXXX")
  if ! "$bin/quenara-demo" "$dir" --movimientos "$movements" >"$log" 2>&1 ||
     ! (cd "$dir" && "$bin/quenara-cli" EMP01 iniciar >>"$log" 2>&1); then
    echo "failed to make the demo installation in $dir:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  echo "$movements" >"$marker"
}

# True when the work named $1 ("consolidar 1 12", "generar 1001") is among
# the space-separated words of $2 (formats by number, "consolidar"); an empty
# $2 takes every work.
bench_selected() {
  local name="$1" only="$2" word
  [[ -z "$only" ]] && return 0
  for word in $only; do
    [[ " $name " == *" $word "* ]] && return 0
  done
  return 1
}

# Runs a command in folder $1 under GNU time; sets wall (seconds) and kb
# (peak KB). Not run in a subshell, so that a failure ends the script itself;
# the output goes to $scratch/out and is shown only if the command fails.
bench_timed() {
  local where="$1"; shift
  local rc=0
  (cd "$where" && /usr/bin/time -f '%e %M' -o "$scratch/time" "$@" >"$scratch/out" 2>&1) || rc=$?
  if ((rc != 0)); then
    echo "failed (exit $rc) in $where: $*" >&2
    cat "$scratch/out" >&2
    exit 1
  fi
  sync  # leave nothing to write back that would weigh on the next run
  read -r wall kb <"$scratch/time"
}
