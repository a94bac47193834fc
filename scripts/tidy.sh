#!/usr/bin/env bash
# clang-tidy over the conversion core (src/keldo/**/*.cpp) with the checks in
# .clang-tidy; any finding fails the script.
#
# The compile commands come from a dedicated, configure-only build directory
# (build/tidy) set up with clang++, so that clang-tidy sees exactly the flags
# clang understands. Usage: scripts/tidy.sh [FILE...]  (default: every core
# source file).
set -euo pipefail
cd "$(dirname "$0")/.."

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy.sh: clang-tidy not found (Debian package clang-tidy)" >&2
  exit 1
fi

build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DKELDO_BUILD_TESTS=OFF -DKELDO_BUILD_BENCH=OFF -DKELDO_BUILD_GUI=OFF \
  -DKELDO_BUILD_FUZZ=OFF >/dev/null

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  # The Windows file layer builds only for Windows (preset windows).
  mapfile -t files < <(find src/keldo -name '*.cpp' ! -name 'windows_*' | sort)
fi
if [ "${#files[@]}" -eq 0 ]; then
  echo "tidy.sh: no source files" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet >"$log" 2>&1 || status=$?
# clang-tidy prints "N warnings generated." even when every one of them is in
# a system header and suppressed; keep only what concerns our code.
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "tidy.sh: findings in the core (see above)" >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files clean"
