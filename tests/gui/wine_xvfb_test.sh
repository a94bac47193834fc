#!/usr/bin/env bash
# Runs a Windows program under wine on a virtual X screen of its own, and
# waits for every process of the wine prefix to end before the screen goes:
#   wine_xvfb_test.sh WINE PROGRAM [ARGUMENTS...]
# Exits 77 (reported by ctest as skipped) when xvfb-run is missing.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" \
  bash -c '"$@"; code=$?; "'"$wineserver"'" -w; exit $code' run "$@"
