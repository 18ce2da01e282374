#!/usr/bin/env bash
# Builds (if needed) and runs the whole test suite under ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
