#!/usr/bin/env bash
# Runs a Windows program under wine on a virtual X screen of its own, and
# waits for every process of the wine prefix to end before the screen goes:
#   wine_xvfb_test.sh WINE PROGRAM [ARGUMENTS...]
# With KELDO_WINE_PIXELS_PER_INCH set, wine's display takes that resolution
# while the program runs (the prefix's LogPixels; put back afterwards).
# Exits 77 (reported by ctest as skipped) when xvfb-run is missing.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
wineserver=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
# A wine server left by programs that ran without this screen keeps their
# desktop, on which no window can be made: wait for it to end (the tests
# that call this run one at a time), or end it.
timeout 60 "$wineserver" -w || "$wineserver" -k || true
if [ -n "${KELDO_WINE_PIXELS_PER_INCH:-}" ]; then
  key='HKCU\Control Panel\Desktop'
  "$1" reg add "$key" /v LogPixels /t REG_DWORD /d "$KELDO_WINE_PIXELS_PER_INCH" /f >/dev/null
  "$wineserver" -w
  trap '"$1" reg delete "$key" /v LogPixels /f >/dev/null 2>&1; "$wineserver" -w' EXIT
  xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" \
    bash -c '"$@"; code=$?; "'"$wineserver"'" -w; exit $code' run "$@"
  exit
fi
exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" \
  bash -c '"$@"; code=$?; "'"$wineserver"'" -w; exit $code' run "$@"
