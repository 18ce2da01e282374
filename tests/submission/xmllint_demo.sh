#!/usr/bin/env bash
# Every file the demo companies export in tax year 2025 is valid against its
# schema by an independent validator (xmllint), its CantReg the rows it holds.
#   xmllint_demo.sh BIN_DIR SCHEMA_DIR
set -euo pipefail
bin=$1 schemas=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/quenara-demo" "$dir" --movimientos 1500 --semilla 11 >/dev/null
cd "$dir"
for company in EMP01 EMP02; do
  "$bin/quenara-cli" $company parametrizar --ag 2025 --deducible PAG >/dev/null
  "$bin/quenara-cli" $company generar todos --ag 2025 >/dev/null
  # 1: a format the validation would stop is left out; the others are written.
  status=0
  "$bin/quenara-cli" $company exportar todos --ag 2025 >"$dir/$company.out" || status=$?
  if [ $status -gt 1 ]; then cat "$dir/$company.out"; exit 1; fi
  files=("$dir/$company"/exogena/Dmuisca_*.xml)
  if [ ! -e "${files[0]}" ]; then echo "$company: no file exported"; cat "$dir/$company.out"; exit 1; fi
  for f in "${files[@]}"; do
    format=$(xmllint --xpath 'string(/mas/Cab/Formato)' "$f")
    xmllint --noout --schema "$schemas/$format.xsd" "$f"
    rows=$(xmllint --xpath 'count(/mas/*) - 1' "$f")
    declared=$(xmllint --xpath 'string(/mas/Cab/CantReg)' "$f")
    if [ "$rows" != "$declared" ]; then echo "$f: CantReg $declared, $rows rows"; exit 1; fi
  done
done
