#!/usr/bin/env bash
# The Debian package of a build folder: named quenara_VERSION_ARCH.deb, it
# holds the programs, the templates, the accountant's manual with its message
# catalogue and pictures, a manual page per program and the desktop entry with
# its icon. Unpacked into a scratch folder (no installation), its programs
# answer --version and its batch program runs a demo company, taking the
# templates the launch folder lacks from the unpacked share/quenara.
#   check_package.sh BUILD [DEB]    DEB: a package made already; else cpack makes one
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}

if [ $# -ge 2 ]; then
  deb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || fail "cpack: $(cat "$out/cpack.log")"
  deb=$(ls "$out"/quenara_*.deb)
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no version in $build/CPackConfig.cmake"
name=$(basename "$deb")
[ "$name" = "quenara_${version}_$(dpkg --print-architecture).deb" ] || fail "$name is not quenara_${version}_ARCH.deb"

listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/quenara ./usr/bin/quenara-cli ./usr/share/quenara/FORM1001.ORG ./usr/share/quenara/ENCA1012.ORG \
         ./usr/share/doc/quenara/manual/manual.md ./usr/share/doc/quenara/manual/mensajes.md \
         ./usr/share/doc/quenara/screenshots/main-menu.png \
         ./usr/share/doc/quenara/copyright ./usr/share/doc/quenara/changelog.gz \
         ./usr/share/man/man1/quenara.1.gz ./usr/share/man/man1/quenara-cli.1.gz \
         ./usr/share/applications/quenara.desktop ./usr/share/icons/hicolor/scalable/apps/quenara.svg; do
  grep -q " $f\$" <<<"$listing" || fail "$f is not in $name"
done
info=$(dpkg-deb -I "$deb")
grep -q "Depends: .*libqt6widgets6" <<<"$info" || fail "no Qt dependency"
grep -q "Depends: .*libqt6svg6" <<<"$info" || fail "no dependency on the SVG plugins that draw the icon"

root=$out/root
dpkg -x "$deb" "$root"

zcat "$root/usr/share/doc/quenara/changelog.gz" | head -1 | grep -q "^quenara ($version) " ||
  fail "the first entry of packaging/changelog is not for $version"

# The desktop entry: valid, starting the packaged program, with its icon.
entry=$root/usr/share/applications/quenara.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=quenara' "$entry" || fail "the desktop entry does not start quenara"
grep -qx 'Icon=quenara' "$entry" || fail "the desktop entry does not name the icon quenara"
grep -qx 'Categories=Office;Finance;' "$entry" || fail "the desktop entry is not in Office;Finance;"
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
  "$root/usr/share/icons/hicolor/scalable/apps/quenara.svg" || fail "the icon is not an SVG document"

# The manual pages: formatted without a warning, naming the version.
for page in quenara quenara-cli; do
  file=$root/usr/share/man/man1/$page.1.gz
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$out/man.err") || fail "man -l $page.1.gz failed"
  [ ! -s "$out/man.err" ] || fail "man -l $page.1.gz: $(cat "$out/man.err")"
  grep -q "$page $version" <<<"$text" || fail "$page.1 does not name $page $version"
done

# The programs, run from where they were unpacked (no display needed).
for program in quenara quenara-cli; do
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version said «$said»"
  "$root/usr/bin/$program" --help | grep -q -- --version || fail "$program --help does not mention --version"
done

# A demo installation whose launch folder has no templates and whose company
# lacks a header and a parameter table: the unpacked batch program provisions
# them from its own share/quenara, then generates a format, as the build's does.
"$build/bin/quenara-demo" "$out/demo" --movimientos 1000 >/dev/null
rm "$out"/demo/FORM*.ORG "$out"/demo/ENCA*.ORG
rm "$out/demo/EMP01/ENCA1001.DBF" "$out/demo/EMP01/FORM1055.DBF"
cp -a "$out/demo" "$out/again"
run() {
  local dir=$1 cli=$2
  shift 2
  (cd "$dir" && "$cli" EMP01 "$@" >>"$dir/cli.log" 2>&1) || fail "quenara-cli EMP01 $* failed in $dir: $(cat "$dir/cli.log")"
}
run "$out/demo" "$root/usr/bin/quenara-cli" iniciar
for table in ENCA1001 FORM1055; do
  cmp -s "$out/demo/EMP01/$table.DBF" "$root/usr/share/quenara/$table.ORG" ||
    fail "EMP01/$table.DBF is not the packaged template $table.ORG"
done
run "$out/demo" "$root/usr/bin/quenara-cli" generar 1001 --monto1 100000 --monto2 50000
# The build's program, with the build's templates where it looks for them
# (the launch folder), writes the same tables and worksheets.
cp "$build"/share/quenara/templates/*.ORG "$out/again/"
run "$out/again" "$build/bin/quenara-cli" generar 1001 --monto1 100000 --monto2 50000
for f in alltracon1001.dbf form1001.xls encabezado1001.xls; do
  [ -s "$out/demo/EMP01/exogena/$f" ] || fail "the unpacked program wrote no exogena/$f"
  cmp -s "$out/demo/EMP01/exogena/$f" "$out/again/EMP01/exogena/$f" ||
    fail "exogena/$f differs from the build's"
done
echo "package: $name holds the programs, the templates, the manual, the manual pages and the desktop entry;" \
  "unpacked, it runs a company with its own templates"
