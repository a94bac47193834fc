#!/usr/bin/env bash
# Runs a Qt Test program on a virtual X screen of its own, with no window
# manager, on the toolkit's X11 platform:
#   xvfb_test.sh PROGRAM [ARGUMENTS...]
# Exits 77 (reported by ctest as skipped) when Xvfb or xauth is missing.
set -euo pipefail
for tool in Xvfb xauth mcookie xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# shellcheck source=scripts/virtual_screen.sh
. "$(dirname "$(realpath "$0")")/../../scripts/virtual_screen.sh"
runtime=$(mktemp -d)
trap 'stop_virtual_screen; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
start_virtual_screen 640x480x24 96 || exit 1
"$@"
