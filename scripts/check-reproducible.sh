#!/usr/bin/env bash
# Checks that the Debian packages do not depend on where they are built:
# builds the packaged programs again in a second folder (the configuration
# of BUILD_DIR, without tests and benchmarks), makes the packages of both
# trees, and compares them byte for byte.
#
#   scripts/check-reproducible.sh BUILD_DIR [SECOND_BUILD_DIR]
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 BUILD_DIR [SECOND_BUILD_DIR]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
first=$(realpath "$1")
second=$(realpath -m "${2:-$root/build/reproducible}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cached() { sed -n "s/^$1:[A-Z]*=//p" "$first/CMakeCache.txt"; }
cmake -S "$root" -B "$second" -G "$(cached CMAKE_GENERATOR)" \
  -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
  -DKELDO_WARNINGS_AS_ERRORS="$(cached KELDO_WARNINGS_AS_ERRORS)" \
  -DKELDO_BUILD_GUI="$(cached KELDO_BUILD_GUI)" \
  -DKELDO_BUILD_TESTS=OFF -DKELDO_BUILD_BENCH=OFF >/dev/null
for tree in "$first" "$second"; do
  cmake --build "$tree" -j "${KELDO_JOBS:-$(nproc)}" >/dev/null
done

for tree in "$first" "$second"; do
  (cd "$tree" && cpack -G DEB -B "$work/$(basename "$tree")" >/dev/null)
done
status=0
for deb in "$work/$(basename "$first")"/*.deb; do
  again="$work/$(basename "$second")/$(basename "$deb")"
  if cmp "$deb" "$again"; then
    echo "$(basename "$deb"): the same from $first and $second"
  else
    echo "FAIL: $(basename "$deb") differs between $first and $second"
    status=1
  fi
done
exit $status
