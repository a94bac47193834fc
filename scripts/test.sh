#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test:
#   1. ci        optimised build, warnings as errors: unit, end-to-end, GUI,
#                Free Pascal and valgrind tests
#   2. sanitize  the same tests under AddressSanitizer + UBSan
#   3. ld64      the core's tests with a 64-bit long double
#   4. multi     Ninja Multi-Config: Debug and Release in one tree, the
#                Release tests
#   5. package   the Debian package of the ci build: cpack, lintian, an
#                install into a scratch root and a purge, the desktop entry
#                and the AppStream metainfo (scripts/check-package.sh)
#   6. arm64     cross-built for 64-bit ARM Linux, tests under qemu-aarch64
#   7. windows   cross-built for 64-bit Windows (mingw-w64), tests under wine
#   8. s390x     cross-built for big-endian IBM Z Linux, tests under qemu-s390x
#   9. fuzz      each libFuzzer target for a bounded time
#  10. clang-tidy over the core
# Each cross stage reports how long its configure, build and tests took.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_PARALLEL_LEVEL=$jobs
export QT_QPA_PLATFORM=offscreen

stage() { printf '\n==== %s ====\n' "$*"; }

stage "ci build and tests"
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci

stage "sanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize

stage "64-bit long double build and tests"
cmake --preset ld64
cmake --build --preset ld64 -j "$jobs"
ctest --preset ld64

stage "Ninja Multi-Config build (Debug and Release) and Release tests"
cmake --preset multi
cmake --build --preset multi-debug -j "$jobs"
cmake --build --preset multi-release -j "$jobs"
ctest --preset multi-release

stage "Debian package: cpack, lintian, install and purge"
scripts/check-package.sh build/ci

# Configures, builds and tests one cross preset, timing each step.
cross_times=()
cross_stage() {
  local preset=$1 start=$SECONDS configured built
  stage "$preset cross build and tests"
  cmake --preset "$preset"
  configured=$((SECONDS - start))
  cmake --build --preset "$preset" -j "$jobs"
  built=$((SECONDS - start - configured))
  ctest --preset "$preset"
  cross_times+=("$(printf '%-8s configure %4ds  build %4ds  test %4ds  total %4ds' "$preset" \
    "$configured" "$built" "$((SECONDS - start - configured - built))" "$((SECONDS - start))")")
}
cross_stage arm64
cross_stage windows
cross_stage s390x
stage "cross stage times"
printf '%s\n' "${cross_times[@]}"

if [ -x scripts/fuzz.sh ]; then
  stage "bounded fuzzing"
  scripts/fuzz.sh "${KELDO_FUZZ_SECONDS:-20}"
fi

if [ -x scripts/tidy.sh ]; then
  stage "clang-tidy"
  scripts/tidy.sh
fi

stage "all stages passed"
