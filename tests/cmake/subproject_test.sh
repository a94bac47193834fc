#!/bin/sh
# This project inside another one (add_subdirectory), configured as a parent
# would: the parent keeps its package settings, nothing of this project is
# installed, BUILD_TESTING=OFF builds no tests, and the parent's
# _FORTIFY_SOURCE level is kept (none is added without optimisation).
#
#   subproject_test.sh SOURCE_DIR GENERATOR
#   subproject_test.sh SOURCE_DIR GENERATOR without-qt
# The second form: a parent where Qt cannot be found builds, by default,
# the companion and the sample generator, and neither the window, the icon
# tool nor the manual pages; one configure message says so.
set -eu
source=$1
generator=$2
mode=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/parent"
cat >"$work/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(parent VERSION 7.0 LANGUAGES CXX)
set(CPACK_PACKAGE_NAME parent-package)
add_subdirectory("$source" keldo)
include(CPack)
CMAKE

# configure NAME CMAKE_ARGUMENTS...: configures the parent in $work/NAME.
configure() {
  name=$1
  shift
  cmake -S "$work/parent" -B "$work/$name" -G "$generator" -DKELDO_BUILD_BENCH=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; fail "$name: the parent does not configure"; }
  for text in "already been included" "Manually-specified variables were not used"; do
    if grep -q "$text" "$work/$name.log"; then
      cat "$work/$name.log"
      fail "$name: configuring says '$text'"
    fi
  done
}

if [ "$mode" = without-qt ]; then
  configure without-qt -DKELDO_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
  said=$(grep -c 'Window program tavrune and icon tool keldo-icon' "$work/without-qt.log" || true)
  [ "$said" = 1 ] || { cat "$work/without-qt.log"; fail "the window's configure message came $said times"; }
  grep -q 'keldo-icon: not built' "$work/without-qt.log" ||
    { cat "$work/without-qt.log"; fail "the configure message does not say the window is not built"; }
  cmake --build "$work/without-qt" -j 2 >"$work/without-qt-build.log" 2>&1 ||
    { tail -40 "$work/without-qt-build.log"; fail "the parent's default build fails without Qt"; }
  for program in tavrune-convert keldo-sample; do
    [ -n "$(find "$work/without-qt" -type f -name "$program")" ] || fail "$program was not built"
  done
  for built in tavrune keldo-icon '*.1.gz'; do
    if [ -n "$(find "$work/without-qt" -type f -name "$built")" ]; then
      fail "the parent's default build made $built"
    fi
  done
  echo "without Qt: tavrune-convert and keldo-sample built, no window, icon tool or manual pages"
  exit 0
fi

# A distribution's build: its own fortify level, tests off.
configure distribution -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=-O2 -D_FORTIFY_SOURCE=3"
grep -q 'set(CPACK_PACKAGE_NAME "parent-package")' "$work/distribution/CPackConfig.cmake" ||
  fail "the parent's CPACK_PACKAGE_NAME was replaced"
if grep -q 'keldo' "$work/distribution/CPackConfig.cmake"; then
  fail "CPackConfig.cmake holds settings of this project"
fi
tests=$(cd "$work/distribution" && ctest -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "BUILD_TESTING=OFF still gives $tests tests"
cmake --install "$work/distribution" --prefix "$work/installed" >/dev/null
if [ -d "$work/installed" ] && [ -n "$(find "$work/installed" ! -type d)" ]; then
  find "$work/installed" ! -type d
  fail "installed files of this project"
fi
grep -q -- '-D_FORTIFY_SOURCE=3' "$work/distribution/compile_commands.json" ||
  fail "the caller's -D_FORTIFY_SOURCE=3 does not reach the compiler"
if grep -q -e '-D_FORTIFY_SOURCE=2' -e '-U_FORTIFY_SOURCE' "$work/distribution/compile_commands.json"; then
  fail "the caller's _FORTIFY_SOURCE level was changed"
fi

# No build type and no optimisation: _FORTIFY_SOURCE could not act. A
# multi-config generator has optimised configurations of its own, which do
# get it: there the one configuration is Debug.
case $generator in
  *Multi-Config*) configure plain -DKELDO_BUILD_TESTS=OFF -DCMAKE_CONFIGURATION_TYPES=Debug ;;
  *) configure plain -DKELDO_BUILD_TESTS=OFF ;;
esac
if grep -q '_FORTIFY_SOURCE' "$work/plain/compile_commands.json"; then
  fail "_FORTIFY_SOURCE is given to an unoptimised build"
fi
echo "a good neighbour: CPack settings kept, nothing installed, no tests, fortify level kept"
