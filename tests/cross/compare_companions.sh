#!/usr/bin/env bash
# The cross-built tavrune-convert against the native one, from outside:
#
#   compare_companions.sh NATIVE_CONVERT NATIVE_SAMPLE EDGE_SET CROSS_CONVERT [EMULATOR...]
#
# Over the sample data set (NATIVE_SAMPLE) and the edge-case set (EDGE_SET,
# a program of the cross build), for both models, both companions must
# write byte-identical units. Three failures -- a missing coefficient file,
# an unreadable number and a missing directory -- must give the same exit
# status and the same standard error, line ends aside: on Windows the C
# library ends each line of a text stream with CR LF. All of it happens
# below a directory with a non-ASCII name, so paths and messages go through
# UTF-8 on both sides. Programs of the cross build run through EMULATOR
# (wine, qemu-aarch64 ...).
set -euo pipefail

if [ "$#" -lt 4 ]; then
  echo "usage: $0 NATIVE_CONVERT NATIVE_SAMPLE EDGE_SET CROSS_CONVERT [EMULATOR...]" >&2
  exit 2
fi
native=$1 sample=$2 edge_set=$3 cross=$4
shift 4
emulator=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/keldo-cross-déjà-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

"$sample" "$work/sample"
"${emulator[@]}" "$edge_set" "$work/edge"

# run NAME PROGRAM... : runs in $work/NAME, keeping stderr and the status.
run() {
  local name=$1
  shift
  local status=0
  "$@" -C "$work/$name" 2>"$work/$name.err" >/dev/null || status=$?
  # The directory's name differs by side only in its first word.
  tr -d '\r' <"$work/$name.err" | sed -e 's|/native-|/SIDE-|g' -e 's|/cross-|/SIDE-|g' \
    >"$work/$name.text"
  echo "$status" >"$work/$name.status"
}

for set in sample edge; do
  for model in low high; do
    cp -R "$work/$set" "$work/native-$set-$model"
    cp -R "$work/$set" "$work/cross-$set-$model"
    run "native-$set-$model" "$native" "--$model" --quiet
    run "cross-$set-$model" "${emulator[@]}" "$cross" "--$model" --quiet
    for unit in ixsat.pas elsat.pas; do
      if [ "$(cat "$work/native-$set-$model.status")" != 0 ] ||
         [ "$(cat "$work/cross-$set-$model.status")" != 0 ]; then
        echo "FAILED: $set --$model did not convert:"
        cat "$work/native-$set-$model.err" "$work/cross-$set-$model.err"
        failed=1
        break
      fi
      if cmp -s "$work/native-$set-$model/$unit" "$work/cross-$set-$model/$unit"; then
        echo "same bytes: $set --$model $unit ($(wc -c <"$work/native-$set-$model/$unit") bytes)"
      else
        echo "FAILED: $set --$model $unit differs:"
        cmp "$work/native-$set-$model/$unit" "$work/cross-$set-$model/$unit" || true
        failed=1
      fi
    done
  done
done

# The failures, each arranged in a copy of the sample set.
arrange_missing() { rm "$1/lowprec/jupiter.2003"; }
arrange_bad_number() {
  # cmx[1] of the first element record of lowprec/saturne.2004.
  printf 'x' | dd of="$1/lowprec/saturne.2004" bs=1 seek=$((370 + 29 + 5)) conv=notrunc status=none
}
arrange_missing_directory() { rm -rf "$1"; }
for failure in missing bad_number missing_directory; do
  for side in native cross; do
    cp -R "$work/sample" "$work/$side-$failure"
    "arrange_$failure" "$work/$side-$failure"
  done
  run "native-$failure" "$native" --low
  run "cross-$failure" "${emulator[@]}" "$cross" --low
  native_status=$(cat "$work/native-$failure.status")
  cross_status=$(cat "$work/cross-$failure.status")
  if [ "$native_status" = "$cross_status" ] && [ "$native_status" = 1 ] &&
     cmp -s "$work/native-$failure.text" "$work/cross-$failure.text"; then
    echo "same failure: $failure, exit $native_status: $(tail -n 1 "$work/native-$failure.text")"
  else
    echo "FAILED: $failure: exit $native_status natively, $cross_status cross-built"
    diff "$work/native-$failure.text" "$work/cross-$failure.text" || true
    failed=1
  fi
done

exit "$failed"
