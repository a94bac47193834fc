#!/usr/bin/env bash
# Formats the C++ sources the repository tracks with the committed
# .clang-format, in place:
#   scripts/format.sh            formats every tracked .cpp and .hpp file
#   scripts/format.sh --check    changes nothing; lists the files that are
#                                not formatted and exits 1 when there are any
#   scripts/format.sh FILE...    formats only these
# Uses clang-format (CLANG_FORMAT overrides which one).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "format.sh: $clang_format is not installed" >&2; exit 2; }

check=""
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
fi

if [ -z "$check" ]; then
  "$clang_format" --style=file -i "${files[@]}"
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! "$clang_format" --style=file "$file" | cmp -s "$file" -; then
    echo "$file"
    unformatted=$((unformatted + 1))
  fi
done
[ "$unformatted" -eq 0 ] || { echo "format.sh: $unformatted files are not formatted" >&2; exit 1; }
