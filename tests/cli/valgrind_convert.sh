#!/bin/sh
# Runs tavrune-convert under valgrind over the natural sample data set of
# one model, in a temporary directory, and checks that the units came out.
#   valgrind_convert.sh KELDO-SAMPLE TAVRUNE-CONVERT --low|--high
# Exit 0 clean, 1 a valgrind error, a leak or a failed run, 77 no valgrind.
set -eu
sample=$1
convert=$2
model=$3

if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed (Debian package valgrind); scripts/install-deps.sh installs it"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/keldo-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$sample" "$work"
valgrind --error-exitcode=1 --leak-check=full --quiet "$convert" "$model" --quiet -C "$work"

case $model in
  --low) total=6456 ;;
  --high) total=21058 ;;
  *) echo "unknown model $model"; exit 1 ;;
esac
if ! grep -q "^// Total elements =$total" "$work/elsat.pas"; then
  echo "elsat.pas lacks its total line '// Total elements =$total'"
  exit 1
fi
echo "valgrind clean over the $model sample data set ($total element records)"
