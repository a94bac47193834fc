#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test,
# stage by stage:
#   ci            optimised build, warnings as errors: unit, end-to-end, GUI,
#                 Free Pascal and valgrind tests; as root with the checkout
#                 closed to other users, as in a private home folder
#   sanitize      the same tests under AddressSanitizer + UBSan, asserts on
#   ld64          the core's tests with a 64-bit long double
#   clang         clang builds, warnings as errors: Release, then Debug
#                 (asserts on) with the valgrind tests
#   multi         Ninja Multi-Config: Debug and Release in one tree, the
#                 Release tests
#   package       the Debian packages of the ci build: cpack, their
#                 dependencies, lintian, an install into a scratch root and a
#                 purge, the desktop entry and the AppStream metainfo
#                 (scripts/check-package.sh)
#   reproducible  the packages of the ci build and of a second build folder
#                 are the same, byte for byte (scripts/check-reproducible.sh)
#   arm64         cross-built for 64-bit ARM Linux, tests under qemu-aarch64
#   windows       cross-built for 64-bit Windows (mingw-w64), tests under wine;
#                 its ZIP and installer installed and removed under wine
#                 (scripts/check-windows-package.sh)
#   s390x         cross-built for big-endian IBM Z Linux, tests under qemu-s390x
#   fuzz          each libFuzzer target for a bounded time
#   tidy          clang-tidy over the core
#   format        every C++ source laid out as .clang-format says
#                 (scripts/format.sh --check)
#
#   scripts/test.sh               every stage, in this order
#   scripts/test.sh STAGE...      only these, in the order given
#                                 (scripts/test.sh ci sanitize)
#   scripts/test.sh --list        the stages' names
# At the end it reports how long each stage took, and each preset's
# configure, build and test steps.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(ci sanitize ld64 clang multi package reproducible arm64 windows s390x fuzz tidy format)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${all_stages[@]}"
  exit 0
fi
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for name in "${stages[@]}"; do
  if [[ " ${all_stages[*]} " != *" $name "* ]]; then
    echo "scripts/test.sh: no stage '$name'; the stages are: ${all_stages[*]}" >&2
    exit 2
  fi
done

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_PARALLEL_LEVEL=$jobs
export QT_QPA_PLATFORM=offscreen

banner() { printf '\n==== %s ====\n' "$*"; }

# Configures, builds and tests one preset, timing each step; a Multi-Config
# preset builds both of its configurations and tests the Release one.
step_times=()
preset_stage() {
  local preset=$1 start=$SECONDS configured built
  cmake --preset "$preset"
  configured=$((SECONDS - start))
  if [ "$preset" = multi ]; then
    cmake --build --preset multi-debug -j "$jobs"
    cmake --build --preset multi-release -j "$jobs"
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
  built=$((SECONDS - start - configured))
  local test_preset=$preset
  [ "$preset" != multi ] || test_preset=multi-release
  ctest --preset "$test_preset"
  # Test names must not hold a parameter printed as raw bytes: those change
  # from build to build, and ctest -R NAME stops finding them.
  if ctest --preset "$test_preset" -N | grep 'byte object'; then
    echo "FAIL: test names above print a parameter as raw bytes: give its type a PrintTo"
    exit 1
  fi
  step_times+=("$(printf '%-8s configure %4ds  build %4ds  test %4ds' "$preset" \
    "$configured" "$built" "$((SECONDS - start - configured - built))")")
}

# The ci tree the package stages work on, built when not yet.
ci_tree() {
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$jobs"
}

# Runs "$@" as root with the checkout closed to other users (mode 0700), as
# a private home folder holds a checkout: the tests that act as an ordinary
# user must need nothing of its trees. The mode is put back afterwards.
closed_checkout() {
  if [ "$(id -u)" -ne 0 ]; then "$@"; return; fi
  local mode
  mode=$(stat -c %a .)
  trap 'chmod "'"$mode"'" "'"$PWD"'"' EXIT
  chmod 0700 .
  "$@"
  chmod "$mode" .
  trap - EXIT
}

run_stage() {
  case $1 in
    ci) banner "ci build and tests, the checkout closed to other users"
        closed_checkout preset_stage ci ;;
    sanitize) banner "sanitizer build and tests"; preset_stage sanitize ;;
    ld64) banner "64-bit long double build and tests"; preset_stage ld64 ;;
    clang) banner "clang Release build and tests"; preset_stage clang
           banner "clang Debug build (asserts on) and tests"; preset_stage clang-debug ;;
    multi) banner "Ninja Multi-Config build (Debug and Release) and Release tests"
           preset_stage multi ;;
    package) banner "Debian packages: cpack, lintian, install and purge"
             ci_tree; scripts/check-package.sh build/ci ;;
    reproducible) banner "Debian packages built in two folders are the same"
                  ci_tree; KELDO_JOBS=$jobs scripts/check-reproducible.sh build/ci ;;
    arm64 | s390x) banner "$1 cross build and tests"; preset_stage "$1" ;;
    windows) banner "windows cross build and tests"; preset_stage windows
             banner "Windows packages: ZIP and installer, installed and removed under wine"
             scripts/check-windows-package.sh build/windows ;;
    fuzz) banner "bounded fuzzing"; scripts/fuzz.sh "${KELDO_FUZZ_SECONDS:-20}" ;;
    tidy) banner "clang-tidy"; scripts/tidy.sh ;;
    format) banner "source layout"; scripts/format.sh --check ;;
  esac
}

times=()
for name in "${stages[@]}"; do
  start=$SECONDS
  run_stage "$name"
  times+=("$(printf '%-13s %5ds' "$name" "$((SECONDS - start))")")
done

banner "stage times"
printf '%s\n' "${times[@]}"
[ ${#step_times[@]} -eq 0 ] || printf '%s\n' "${step_times[@]}"
banner "all stages passed"
