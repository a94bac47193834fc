#!/bin/sh
# Runs the Makefile and CMake examples of docs/build-systems.md as they
# stand there, over a sample data set: the first build converts, a second does nothing, a data
# file touched but unchanged reconverts and leaves the units untouched, and
# a changed data file gives new units.
# Usage: build_system_examples_test.sh DOCUMENT TAVRUNE_CONVERT KELDO_SAMPLE
set -eu
document=$1 convert=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fenced block of the document that opens with ```LANG.
block() {
  awk -v fence="\`\`\`$1" '$0 == fence { inside = 1; next } inside && /^```$/ { exit } inside' "$document"
}

fail() { echo "build_system_examples_test: $*" >&2; exit 1; }
stamp() { stat -c '%i %Y.%y' "$1"; }

# check BUILD_COMMAND UNIT_DIR: the four steps above.
check() {
  build=$1 units=$2
  $build >/dev/null
  [ -s "$units/ixsat.pas" ] && [ -s "$units/elsat.pas" ] || fail "$build made no units"
  before=$(stamp "$units/elsat.pas")
  converted=$(stamp "$units/units.stamp")
  sleep 1
  $build >/dev/null
  [ "$(stamp "$units/units.stamp")" = "$converted" ] || fail "$build converted again"
  touch "$work/data/higprec/mars.1995"
  $build >/dev/null
  [ "$(stamp "$units/elsat.pas")" = "$before" ] || fail "$build touched units that came out the same"
  # A later djori in mars.1995's header (and any t0 of the same text):
  # both units change.
  sed -i 's/2449718\.5/2449719.5/g' "$work/data/higprec/mars.1995"
  $build >/dev/null
  grep -q "djori : 2449719.5" "$units/ixsat.pas" || fail "$build kept units of the old data"
  [ "$(stamp "$units/elsat.pas")" != "$before" ] || fail "$build did not replace both units"
}

if command -v make >/dev/null; then
  rm -rf "$work/data"
  "$sample" --records-per-file 1 "$work/data" >/dev/null
  mkdir -p "$work/make"
  block makefile > "$work/make/Makefile"
  [ -s "$work/make/Makefile" ] || fail "no makefile block in $document"
  check "make -s -C $work/make DATA=$work/data OUT=$work/make/generated TAVRUNE_CONVERT=$convert" \
        "$work/make/generated"
  echo "make example: ok"
fi

rm -rf "$work/data"
"$sample" --records-per-file 1 "$work/data" >/dev/null
mkdir -p "$work/cmake"
{
  echo "cmake_minimum_required(VERSION 3.20)"
  echo "project(satellites NONE)"
  block cmake
} > "$work/cmake/CMakeLists.txt"
cmake -S "$work/cmake" -B "$work/cmake/build" -DTAVRUNE_CONVERT="$convert" \
      -DKELDO_DATA="$work/data" >/dev/null
check "cmake --build $work/cmake/build" "$work/cmake/build"
echo "cmake example: ok"
