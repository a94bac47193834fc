#!/usr/bin/env bash
# Bounded fuzzing: builds the libFuzzer targets (preset "fuzz", clang++ with
# AddressSanitizer and UBSan) and runs every target for SECONDS seconds, all
# in parallel. Fails when any target finds a crash, a sanitizer report, a
# broken property (the targets abort on those), a leak or a timeout.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    SECONDS defaults to 20
#
# Each target starts from its corpus in fuzz/corpus/<target>/ (kept in the
# repository, never written to) and from what earlier runs found, kept in
# build/fuzz/work/<target>/. Logs go to build/fuzz/logs/<target>.log, inputs
# that fail to build/fuzz/artifacts/<target>/. Reproduce one with
#   build/fuzz/fuzz/<target> build/fuzz/artifacts/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KELDO_FUZZ_BUILD_JOBS:-4}" --target keldo_fuzzers

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
fi
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets built"
  exit 0
fi

mkdir -p "$build/logs"
declare -A pids
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  if [ ! -x "$exe" ]; then
    echo "fuzz.sh: no such target: $target" >&2
    exit 2
  fi
  work="$build/work/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  corpus=()
  [ -d "fuzz/corpus/$target" ] && corpus=("fuzz/corpus/$target")
  dict=()
  [ -f "fuzz/dict/$target.dict" ] && dict=("-dict=fuzz/dict/$target.dict")
  # The first corpus directory receives new inputs: keep the repository's
  # corpus read-only by putting the work directory first.
  # -max_len: room for a header and ten element records in the run target.
  "$exe" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$work" "${corpus[@]}" >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$build/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1 || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -E 's/^(#[0-9]+)[[:space:]]+[A-Z]+[[:space:]]+/\1 /' || true)
  if [ "$status" -eq 0 ]; then
    printf 'fuzz %-26s ok      runs %-10s %s\n' "$target" "${runs:-?}" "${last%%exec/s*}"
  else
    failed=1
    printf 'fuzz %-26s FAILED  (exit %d), see %s\n' "$target" "$status" "$log"
    grep -E -A1 'ERROR|SUMMARY|property failed|Test unit written' "$log" | head -n 12 |
      sed 's/^/    /' || true
  fi
done
exit "$failed"
