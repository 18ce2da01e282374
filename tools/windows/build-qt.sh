#!/usr/bin/env bash
# Builds the static Qt 6 for 64-bit Windows that the window program is
# cross-built against, from Debian's own qt6-base source package, with the
# host's Qt tools of the same version (qt6-base-dev-tools) as QT_HOST_PATH.
# It is installed once into a cache outside any clone, keyed by the Qt version
# and the options below, and reused from then on: CI on the same machine and
# later builds find it there. Prints the Qt folder on its last line.
#
#   tools/windows/build-qt.sh            # the folder; builds it when absent
#   tools/windows/build-qt.sh --path     # the folder only, built or not
#
# QUENARA_QT_CACHE: the folder that holds the cache (~/.cache/quenara);
# JOBS: parallel jobs of the build (all cores).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-$(nproc)}
CACHE=${QUENARA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quenara}

NAME=build-qt
WHY="without it there is no Qt for Windows"
. "$HERE/debian-source.sh"

host=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) ||
    fail "the host's Qt tools are missing: install qt6-base-dev-tools (tools/install-deps.sh)"
VERSION=${host%%+*}          # 6.4.2+dfsg-10 -> 6.4.2
VERSION=${VERSION#*:}

# Static and minimal: Core, Gui, Widgets, Test, the windows platform plugin
# and the offscreen one the window tests use. direct2d stays at its default
# (without it the DirectWrite font database is not compiled but still
# called); the source package drops the Wintab sources, so no tablet events.
OPTIONS=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF
)
key=$( { echo "$host"; printf '%s\n' "${OPTIONS[@]}"; cat "$HERE/qt-mingw.cmake"; x86_64-w64-mingw32-g++-posix -dumpfullversion; } |
      sha256sum | cut -c1-12)
QT=$CACHE/qt-$VERSION-$key

from_cache "$QT" "$@"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quenara-qt.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
SRC=$(debian_source qt6-base "$host" "$WORK")

rm -rf "$QT"
mkdir -p "$QT"
# The toolchain beside the Qt it built: Qt's own qt.toolchain.cmake names it.
cp "$HERE/qt-mingw.cmake" "$QT/qt-mingw.cmake"
echo "build-qt: configuring Qt $VERSION for x86_64-w64-mingw32 into $QT" >&2
cmake -S "$SRC" -B "$WORK/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$QT/qt-mingw.cmake" \
      -DCMAKE_INSTALL_PREFIX="$QT" "${OPTIONS[@]}" >"$WORK/configure.log" 2>&1 ||
    { tail -n 40 "$WORK/configure.log" >&2; fail "Qt's configure failed (log above)"; }
echo "build-qt: building Qt with $JOBS jobs (about 35 CPU-minutes)" >&2
ninja -C "$WORK/build" -j "$JOBS" >"$WORK/build.log" 2>&1 ||
    { tail -n 40 "$WORK/build.log" >&2; fail "Qt's build failed (log above)"; }
ninja -C "$WORK/build" install >"$WORK/install.log" 2>&1 ||
    { tail -n 40 "$WORK/install.log" >&2; fail "Qt's install failed (log above)"; }
# Qt on the offscreen platform draws with the fonts of lib/fonts (there is no
# fontconfig on Windows): Debian's DejaVu, so that the window tests lay their
# texts out with real metrics.
fonts=/usr/share/fonts/truetype/dejavu
[ -f "$fonts/DejaVuSans.ttf" ] || fail "no $fonts: install fonts-dejavu-core (tools/install-deps.sh)"
mkdir -p "$QT/lib/fonts"
cp "$fonts"/*.ttf "$QT/lib/fonts/"
printf '%s\n' "$host" "${OPTIONS[@]}" >"$QT/.complete"
echo "$QT"
