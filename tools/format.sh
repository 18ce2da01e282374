#!/usr/bin/env bash
# Applies the code style (.clang-format, with Debian's clang-format-14) to our
# C++ sources.
#
#   tools/format.sh           rewrites the files that differ
#   tools/format.sh --check   rewrites nothing; lists the files that differ and
#                             exits non-zero when there is any
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format: $CLANG_FORMAT not found (Debian package clang-format-14)" >&2
  exit 2
fi

mapfile -d '' files < <(find app generators screenrules submission validation tables forms menus tests tools bench fuzz \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)

if [ "$check" = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi
differ=0
for f in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    differ=1
  fi
done
if [ "$differ" = 1 ]; then
  echo "format: the files above differ from the style (tools/format.sh applies it)" >&2
fi
exit "$differ"
