#!/usr/bin/env bash
# Starts the built desktop program under Xvfb in a working folder (a new
# empty one unless FOLDER is given), checks where its window is and its outer
# size, takes a screenshot of the screen, closes the window as a window
# manager would and expects exit code 0. With openbox installed the window
# gets a real window manager's frame, and the outer size includes it.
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
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  wm_name=openbox
  python3 "$here/x11_window.py" wait-wm 20 || { kill "$wm"; exit 1; }
fi
trap '[ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true' EXIT
if [ -n "$folder" ]; then
  cd "$folder"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"; [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true' EXIT
  cd "$work"
fi
"$tavrune" &
pid=$!

if ! python3 "$here/x11_window.py" find "KELDO Converter" 20 >/dev/null; then
  kill "$pid" 2>/dev/null || true
  exit 1
fi
sleep 1  # let the window manager's frame and the first paint settle
read -r window x y width height < <(python3 "$here/x11_window.py" find "KELDO Converter" 5)
echo "window $window at $x,$y, outer size ${width}x$height (window manager: ${wm_name:-none})"
import -window root "$screenshot"
echo "screenshot: $screenshot"

status=0
[ "$x,$y" = "58,77" ] || { echo "FAIL: window at $x,$y, not 58,77"; status=1; }
# Without a window manager there is no frame: the outer size is the client's.
# With one, the frame is part of the stored outer size.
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
