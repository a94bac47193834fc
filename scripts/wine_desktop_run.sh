#!/usr/bin/env bash
# Runs the Windows window program under wine on a virtual X screen as a user
# would, with real input (xdotool), and says what did not go as expected
# (exit 1):
#   1. writes a small sample data set with the native keldo-sample, starts
#      tavrune.exe there and takes a screenshot of its window;
#   2. presses Start with the mouse, waits for both units and compares them
#      byte for byte with what the native tavrune-convert writes from the
#      same data; screenshot;
#   3. removes one coefficient file, presses Start again, expects the
#      failure box captioned with the application title, takes a screenshot,
#      closes it with its OK button and checks that the earlier units are untouched;
#   4. closes the window with Alt+F4 and expects exit code 0.
#
#   wine_desktop_run.sh WINE TAVRUNE_EXE NATIVE_KELDO_SAMPLE NATIVE_TAVRUNE_CONVERT SCREENSHOT
#
# Screenshots: SCREENSHOT, and SCREENSHOT with "-complete" and "-failure"
# before ".png". Exits 77 (reported by ctest as skipped) when xvfb-run,
# xdotool, xwininfo or ImageMagick's import is missing.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: see the head of $0" >&2; exit 2; }
for tool in xvfb-run xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ -z "${KELDO_INSIDE_XVFB:-}" ]; then
  export KELDO_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" "$0" "$@"
fi
wine=$1 tavrune=$(realpath "$2") sample=$(realpath "$3") convert=$(realpath "$4")
screenshot=$(realpath -m "$5")
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# A wine server left by programs that ran without this screen keeps their
# desktop, on which no window can be made: wait for it to end, or end it.
timeout 60 "$wineserver" -w || "$wineserver" -k || true

work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
# window_of TITLE [SECONDS]: once a mapped window titled exactly TITLE
# exists (within SECONDS, default 30), prints "ID X Y WIDTH HEIGHT", its
# place on the screen (there is no window manager, so no frame).
window_of() {
  local id info field
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then
      info=$(xwininfo -id "$id")
      printf '%s' "$id"
      for field in 'Absolute upper-left X' 'Absolute upper-left Y' Width Height; do
        printf ' %s' "$(sed -n "s/^ *$field: *//p" <<<"$info")"
      done
      echo
      return 0
    fi
    sleep 0.1
  done
  return 1
}
shoot() { import -window root "$1" && echo "screenshot: $1"; }
wait_for_units() {
  for _ in $(seq 100); do
    [ -f ixsat.pas ] && [ -f elsat.pas ] && return 0
    sleep 0.1
  done
  return 1
}

# The data set, and the native companion's units from a copy of it.
mkdir "$work/data" "$work/native"
cd "$work/data"
"$sample" --records-per-file 1 . >/dev/null
cp -r lowprec "$work/native/"
"$convert" --low --quiet -C "$work/native"

"$wine" "$tavrune" &
pid=$!
read -r window x y width height < <(window_of "KELDO Converter") ||
  { fail "no window KELDO Converter"; exit 1; }
sleep 1  # the first paint
echo "window $window at $x,$y, client ${width}x$height (no window manager: no frame)"
shoot "$screenshot"

# Start's middle (left 312, top 8, 75 by 25) in the client area.
press_start() {
  xdotool mousemove --window "$window" 349 20
  xdotool click 1
}
# A click that comes before the window takes input is lost without a
# window manager: press again, a bounded number of times.
for _ in 1 2 3; do
  press_start
  ! wait_for_units || break
done
if wait_for_units; then
  sleep 0.5  # "Processing Complete..." is painted once the loop resumes
  shoot "${screenshot%.png}-complete.png"
  cmp ixsat.pas "$work/native/ixsat.pas" && cmp elsat.pas "$work/native/elsat.pas" &&
    echo "the window wrote the native companion's units, byte for byte" ||
    fail "the window's units differ from the native companion's"
else
  fail "Start did not write both units"
fi

title=$(basename "$tavrune")
title=${title%%.*}
title=${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")
# The box: the window with the title that has a size (the application's
# own window, which carries the same title, has none).
find_box() {
  local id
  for _ in $(seq "$1"); do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "$WIDTH" -gt 20 ]; then
        echo "$id $WIDTH $HEIGHT"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
# A failure keeps the earlier units.
cp ixsat.pas "$work/ixsat.before" && cp elsat.pas "$work/elsat.before"
rm lowprec/jupiter.2004
for _ in 1 2 3; do
  press_start
  ! find_box 100 >/dev/null || break
done
if read -r box box_width box_height < <(find_box 300); then
  sleep 0.5
  shoot "${screenshot%.png}-failure.png"
  # OK, the box's one button, in the middle of its bottom row.
  xdotool mousemove --window "$box" $((box_width / 2)) $((box_height - 22))
  # Without a window manager a click may only activate the box, or come
  # before it takes input: click again until it closes (bounded).
  for _ in $(seq 20); do
    sleep 0.3
    xdotool mousemove --window "$box" $((box_width / 2)) $((box_height - 22)) click 1
    sleep 0.2
    find_box 1 >/dev/null || break
  done
  for _ in $(seq 50); do
    find_box 1 >/dev/null || break
  done
  ! find_box 1 >/dev/null || fail "the message box did not close"
else
  fail "no message box captioned $title"
fi
cmp ixsat.pas "$work/ixsat.before" && cmp elsat.pas "$work/elsat.before" &&
  echo "the failed run left the earlier units as they were" ||
  fail "the failed run changed the units"

# Alt+F4 on the focused window; without a window manager the focus may
# come late: press again, a bounded number of times.
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 40); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the program did not end when its window was closed"
fi
wait "$pid" && code=0 || code=$?
pid=""
echo "exit code $code"
[ "$code" -eq 0 ] || fail "exit code $code"
exit "$status"
