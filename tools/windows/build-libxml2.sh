#!/usr/bin/env bash
# Builds the static libxml2 for 64-bit Windows that the XML export
# (submission/) is cross-built against, from Debian's own libxml2 source
# package of the version the host has, with libxml2's own CMake build and the
# project's mingw-w64 toolchain. It is installed once into a cache outside any
# clone, keyed by the Debian version, the options below and the compiler, and
# reused from then on. Prints the libxml2 folder on its last line (the value
# of QUENARA_LIBXML2_ROOT).
#
#   tools/windows/build-libxml2.sh          # the folder; builds it when absent
#   tools/windows/build-libxml2.sh --path   # the folder only, built or not
#
# QUENARA_QT_CACHE: the folder that holds the cache (~/.cache/quenara);
# JOBS: parallel jobs of the build (all cores).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-$(nproc)}
CACHE=${QUENARA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quenara}
TOOLCHAIN=$(cd "$HERE/../.." && pwd)/cmake/mingw-w64-x86_64.cmake

NAME=build-libxml2
WHY="without it the Windows build has no XML export"
. "$HERE/debian-source.sh"

host=$(dpkg-query -W -f='${Version}' libxml2 2>/dev/null) ||
    fail "the host's libxml2 is missing: install libxml2-dev (tools/install-deps.sh)"
VERSION=${host%%+*}          # 2.9.14+dfsg-1.3~deb12u6 -> 2.9.14
VERSION=${VERSION#*:}

# Static and minimal: the parser, the tree and the reader, and the schema
# check; threads, as the window program checks files off its own thread.
# The files are ISO-8859-1 or UTF-8, both built into libxml2: no iconv or ICU.
# No compression, network, catalogs, HTML, XPath and what needs it, DTD-free
# extras, programs, tests or python.
OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DLIBXML2_WITH_SCHEMAS=ON -DLIBXML2_WITH_TREE=ON -DLIBXML2_WITH_READER=ON -DLIBXML2_WITH_THREADS=ON
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_ISO8859X=OFF
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF
    -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_HTML=OFF -DLIBXML2_WITH_DOCB=OFF -DLIBXML2_WITH_XPATH=OFF
    -DLIBXML2_WITH_XPTR=OFF -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_C14N=OFF -DLIBXML2_WITH_SCHEMATRON=OFF
    -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_WRITER=OFF
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PYTHON=OFF
)
key=$( { echo "$host"; printf '%s\n' "${OPTIONS[@]}"; cat "$TOOLCHAIN"; x86_64-w64-mingw32-gcc-posix -dumpfullversion; } |
      sha256sum | cut -c1-12)
XML=$CACHE/libxml2-$VERSION-$key

from_cache "$XML" "$@"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quenara-libxml2.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
SRC=$(debian_source libxml2 "$host" "$WORK")

rm -rf "$XML"
echo "build-libxml2: building libxml2 $VERSION for x86_64-w64-mingw32 into $XML" >&2
cmake -S "$SRC" -B "$WORK/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_INSTALL_PREFIX="$XML" "${OPTIONS[@]}" >"$WORK/configure.log" 2>&1 ||
    { tail -n 40 "$WORK/configure.log" >&2; fail "libxml2's configure failed (log above)"; }
ninja -C "$WORK/build" -j "$JOBS" >"$WORK/build.log" 2>&1 ||
    { tail -n 40 "$WORK/build.log" >&2; fail "libxml2's build failed (log above)"; }
# The library, its headers, its CMake and pkg-config files; not its manuals.
cmake --install "$WORK/build" --component development >"$WORK/install.log" 2>&1 ||
    { tail -n 40 "$WORK/install.log" >&2; fail "libxml2's install failed (log above)"; }
printf '%s\n' "$host" "${OPTIONS[@]}" >"$XML/.complete"
echo "$XML"
