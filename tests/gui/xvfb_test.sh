#!/usr/bin/env bash
# Runs a Qt Test program on a virtual X server of its own, with no window
# manager, on the toolkit's X11 platform:
#   xvfb_test.sh PROGRAM [ARGUMENTS...]
# Exits 77 (reported by ctest as skipped) when xvfb-run is missing.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" "$@"
