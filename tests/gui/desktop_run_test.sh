#!/usr/bin/env bash
# Starts the built desktop program under Xvfb in a working folder (a new
# empty one unless FOLDER is given), checks where its window is, takes a
# screenshot of the screen, closes the window as a window manager would and
# expects exit code 0.
#
#   desktop_run_test.sh TAVRUNE SCREENSHOT [FOLDER]
#
# Exits 77 (reported by ctest as skipped) when xvfb-run, ImageMagick
# (import, convert) or python3 is missing.
set -euo pipefail
tavrune=$(realpath "$1")
screenshot=$(realpath -m "$2")
folder=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run import convert python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ -z "${KELDO_INSIDE_XVFB:-}" ]; then
  export KELDO_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" "$0" "$@"
fi

unset QT_QPA_PLATFORM
if [ -n "$folder" ]; then
  cd "$folder"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
fi
"$tavrune" &
pid=$!

if ! found=$(python3 "$here/x11_window.py" find "KELDO Converter" 20); then
  kill "$pid" 2>/dev/null || true
  exit 1
fi
read -r window x y width height <<<"$found"
echo "window $window at $x,$y size ${width}x$height"
sleep 1  # let the first paint reach the screen
import -window root "$screenshot"
echo "screenshot: $screenshot"

status=0
[ "$x,$y" = "58,77" ] || { echo "FAIL: window at $x,$y, not 58,77"; status=1; }
# Without a window manager there is no frame: the outer size is the client's.
[ "${width}x$height" = "401x197" ] || { echo "FAIL: size ${width}x$height, not 401x197"; status=1; }
# The window is painted: the button-face grey, not the black of the root.
mean=$(convert "$screenshot" -crop "${width}x${height}+$x+$y" -format '%[fx:mean]' info:)
echo "mean brightness of the window: $mean"
awk -v m="$mean" 'BEGIN { exit !(m > 0.5) }' || { echo "FAIL: the window is not painted"; status=1; }

python3 "$here/x11_window.py" close "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the program did not end when its window was closed"
  kill "$pid"
  exit 1
fi
wait "$pid" && code=0 || code=$?
echo "exit code $code"
[ "$code" -eq 0 ] || status=1
exit "$status"
