#!/usr/bin/env bash
# Installs what building and testing Quenara needs, from Debian 12's packages.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libqt6svg6 qt6-translations-l10n \
  libgtest-dev libgmock-dev googletest \
  python3 python3-dbf python3-dbfread python3-xlrd \
  libxml2-dev libxml2-utils \
  xvfb xauth icewm time clang-format-14 clang lcov \
  desktop-file-utils man-db lintian \
  g++-mingw-w64-x86-64-posix wine wine64 \
  librsvg2-bin icoutils nsis xdotool dpkg-dev fonts-dejavu-core
