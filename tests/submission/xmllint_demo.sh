#!/usr/bin/env bash
# Both demo companies with their books of 2025 closed (quenara-demo --ag
# 2025): every format of the set generated and exported, with nothing left
# out. Each file is valid against its schema by an independent validator
# (xmllint); its name, header, rows and totals are checked by
# xml_files.py.
#   xmllint_demo.sh BIN_DIR SCHEMA_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$1 schemas=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Large enough that the biggest formats are sent in several files.
"$bin/quenara-demo" "$dir" --movimientos 100000 --semilla 11 --ag 2025 >/dev/null
cd "$dir"
for company in EMP01 EMP02; do
  "$bin/quenara-cli" $company generar todos >"$dir/$company.gen" || { cat "$dir/$company.gen"; exit 1; }
  "$bin/quenara-cli" $company validar todos >"$dir/$company.val" || { cat "$dir/$company.val"; exit 1; }
  "$bin/quenara-cli" $company exportar todos >"$dir/$company.out" || { cat "$dir/$company.out"; exit 1; }
  files=("$dir/$company"/exogena/Dmuisca_*.xml)
  for f in "${files[@]}"; do
    format=$(xmllint --xpath 'string(/mas/Cab/Formato)' "$f")
    xmllint --noout --schema "$schemas/$format.xsd" "$f" 2>"$dir/xmllint.err" || { cat "$dir/xmllint.err"; exit 1; }
  done
  /usr/bin/python3 "$here/xml_files.py" "$dir/$company" 1001 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 2276
done
# The company of 100,000 movements sends its 1001 in more than one file.
[ "$(ls "$dir"/EMP01/exogena/Dmuisca_0101001*.xml | wc -l)" -gt 1 ] || { echo "EMP01: 1001 in one file"; exit 1; }
