#!/usr/bin/env bash
# Checks that the Debian packages of the checked-out commit do not depend on
# where, when or how they are built, varying what packagers vary (as
# reprotest does): two fresh clones of the commit, one at another depth of
# folders, checked out at another time (every file of it given a time a day
# earlier), built in a build folder at another depth inside it, and built
# and packaged under umask 002 instead of 022. Both are
# configured as BUILD_DIR is (its build type, warnings and window; no tests
# or benchmarks). Every .deb must be the same byte for byte, and lintian
# must pass the packages made under umask 002 (scripts/lint-packages.sh).
# Changes not committed are not in the clones.
#
#   scripts/check-reproducible.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
first=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${KELDO_JOBS:-$(nproc)}

if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "note: changes not committed in $root are not checked"
fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$first/CMakeCache.txt"; }

commit=$(git -C "$root" rev-parse HEAD)
# clone TREE: a fresh clone of the commit in TREE.
clone() {
  git clone -q --no-local "$root" "$1"
  git -C "$1" checkout -q "$commit"
}
# build NAME TREE BUILD_FOLDER UMASK: builds TREE in BUILD_FOLDER under
# UMASK and makes its packages in $work/NAME.
build() {
  local name=$1 tree=$2 folder=$3 mask=$4
  (
    umask "$mask"
    cmake -S "$tree" -B "$folder" -G "$(cached CMAKE_GENERATOR)" \
      -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
      -DKELDO_WARNINGS_AS_ERRORS="$(cached KELDO_WARNINGS_AS_ERRORS)" \
      -DKELDO_BUILD_GUI="$(cached KELDO_BUILD_GUI)" \
      -DKELDO_BUILD_TESTS=OFF -DKELDO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$folder" -j "$jobs" >/dev/null
    cd "$folder" && cpack -G DEB -B "$work/$name" >/dev/null
  )
  echo "$name: $tree built in $folder under umask $mask"
}

plain=$work/a/keldo
clone "$plain"
build plain "$plain" "$plain/build" 022
# The other checkout: four folders deeper, a day earlier, built in a folder
# two deeper inside it, under umask 002.
varied=$work/b/deeper/by/four/levels/keldo-converter
clone "$varied"
find "$varied" -exec touch -h -d "@$(($(date +%s) - 86400))" {} +
build varied "$varied" "$varied/out/of/build" 002

status=0
for deb in "$work"/plain/*.deb; do
  again=$work/varied/$(basename "$deb")
  if cmp "$deb" "$again"; then
    echo "$(basename "$deb"): the same from both builds"
  else
    echo "FAIL: $(basename "$deb") differs between $plain and $varied"
    # Which of its files and modes differ, for the one who mends it.
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") | head -20 || true
    for tree in plain varied; do
      mkdir -p "$work/unpacked/$tree"
      dpkg-deb -R "$work/$tree/$(basename "$deb")" "$work/unpacked/$tree/$(basename "$deb")"
    done
    diff -r "$work/unpacked/plain/$(basename "$deb")" \
      "$work/unpacked/varied/$(basename "$deb")" | head -20 || true
    status=1
  fi
done
echo "lintian on the packages made under umask 002:"
chmod 755 "$work"
"$root/scripts/lint-packages.sh" "$work"/varied/*.deb || status=1
exit $status
