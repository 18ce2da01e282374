#!/usr/bin/env bash
# The Debian package of a build folder holds the programs, the templates and
# the accountant's manual with its message catalogue and pictures.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/quenara_*.deb)
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/quenara ./usr/bin/quenara-cli ./usr/share/quenara/FORM1001.ORG \
         ./usr/share/doc/quenara/manual/manual.md ./usr/share/doc/quenara/manual/mensajes.md \
         ./usr/share/doc/quenara/screenshots/main-menu.png; do
  if ! grep -q " $f\$" <<<"$listing"; then
    echo "package: $f is not in $(basename "$deb")" >&2
    exit 1
  fi
done
dpkg-deb -I "$deb" | grep -q "Depends: .*libqt6widgets6" || { echo "package: no Qt dependency" >&2; exit 1; }
echo "package: $(basename "$deb") holds the programs, the templates and the manual"
