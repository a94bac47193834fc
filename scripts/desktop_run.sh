#!/usr/bin/env bash
# Runs the built desktop program under Xvfb as a user would, and says what
# did not go as expected (exit 1). scripts/run.sh shows the window this way
# where there is no display; the GUI tests (tests/gui/CMakeLists.txt) run it
# with the options below:
#   0. in a working folder without higprec/ or lowprec/, expects the folder
#      dialog "Open a Data Folder" before the window, takes a screenshot and
#      cancels it (closes it as a window manager would): the program goes on
#      in that folder;
#   1. starts it in a working folder and checks where its window is and its
#      outer size (under openbox, a real window manager, whose frame the
#      outer size includes); screenshot;
#   2. with --sample, writes a small data set first; with data there, clicks
#      Start, waits for both units and takes a screenshot; with --convert,
#      checks that tavrune-convert writes the very same units;
#   3. with --failure, removes one coefficient file, clicks Start again and
#      expects the failure message box, captioned with the application title;
#      screenshot; closes the box;
#   4. closes the window as a window manager would and expects exit code 0.
#
#   desktop_run.sh [--folder DIR] [--argument] [--sample KELDO_SAMPLE]
#                       [--convert TAVRUNE_CONVERT] [--failure] TAVRUNE SCREENSHOT
#
# With --argument the program starts in / and is given the working folder as
# its argument, as a desktop entry or a file manager starts it.
# Without --folder it works in a new temporary folder. Screenshots go to
# SCREENSHOT and, for steps 2 and 3, SCREENSHOT with "-complete" and
# "-failure" before ".png". Windows are found, clicked and closed with
# xdotool, wmctrl, xwininfo and xprop. Exits 77 (reported by ctest as
# skipped) when xvfb-run, openbox, ImageMagick (import, convert) or one of
# those is missing.
set -euo pipefail
arguments=("$@")

folder="" sample="" convert="" failure="" argument=""
while [ $# -gt 2 ]; do
  case $1 in
    --folder) folder=$(realpath "$2"); shift 2 ;;
    --sample) sample=$(realpath "$2"); shift 2 ;;
    --convert) convert=$(realpath "$2"); shift 2 ;;
    --failure) failure=1; shift ;;
    --argument) argument=1; shift ;;
    *) echo "desktop_run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: see the head of $0" >&2; exit 2; }
tavrune=$(realpath "$1")
screenshot=$(realpath -m "$2")

for tool in xvfb-run openbox import convert xdotool wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ -z "${KELDO_INSIDE_XVFB:-}" ]; then
  export KELDO_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 640x480x24 -dpi 96" "$0" "${arguments[@]}"
fi

unset QT_QPA_PLATFORM
wm="" wm_name=none work="" runtime=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  [ -z "$work" ] || rm -rf "$work"
  [ -z "$runtime" ] || rm -rf "$runtime"
}
trap cleanup EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime
fi
openbox >/dev/null 2>&1 &
wm=$! wm_name=openbox
# tries SECONDS: how many tries, 0.1 s apart, fill SECONDS (at least one).
tries() { awk -v s="$1" 'BEGIN { t = int(s * 10); print (t < 1 ? 1 : t) }'; }
for ((i = 0; i < $(tries 20); i++)); do
  ! wmctrl -m >/dev/null 2>&1 || break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { echo "FAIL: the window manager does not start"; exit 1; }
if [ -z "$folder" ]; then
  work=$(mktemp -d)
  folder=$work
fi
cd "$folder"
[ -z "$sample" ] || "$sample" --records-per-file 1 . >/dev/null

status=0
fail() { echo "FAIL: $*"; status=1; }
# outer_rectangle ID: "ID X Y WIDTH HEIGHT", the window's outer rectangle on
# the screen, the window manager's frame (_NET_FRAME_EXTENTS) included.
outer_rectangle() {
  local info x y width height left=0 right=0 top=0 bottom=0 extents
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/^ *Width: *//p' <<<"$info")
  height=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p')
  [ -z "$extents" ] || IFS=', ' read -r left right top bottom <<<"$extents"
  echo "$1 $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}
# window_of TITLE [SECONDS]: once a mapped window titled exactly TITLE
# exists (within SECONDS, default 20), prints its outer rectangle; fails
# when none comes.
window_of() {
  local pattern id i
  pattern="^$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1")\$"
  for ((i = 0; i < $(tries "${2:-20}"); i++)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then
      outer_rectangle "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "desktop_run.sh: no window titled '$1'" >&2
  return 1
}
# close_window ID: asks the window to close, as the frame's close button does.
close_window() { wmctrl -i -c "$1"; }
shoot() {
  import -window root "$1"
  echo "screenshot: $1"
}

if [ -n "$argument" ]; then
  (cd / && exec "$tavrune" "$folder") &
else
  "$tavrune" &
fi
pid=$!

if [ ! -d lowprec ] && [ ! -d higprec ]; then
  if read -r dialog _ < <(window_of "Open a Data Folder" 20); then
    sleep 0.5
    shoot "${screenshot%.png}-folder-dialog.png"
    ! window_of "KELDO Converter" 0.1 >/dev/null 2>&1 || fail "the window shows before the dialog"
    close_window "$dialog"
  else
    fail "no folder dialog at a start without data"
  fi
fi

window_of "KELDO Converter" >/dev/null || { kill "$pid" 2>/dev/null; exit 1; }
sleep 1  # let the window manager's frame and the first paint settle
read -r window x y width height < <(window_of "KELDO Converter" 5)
echo "window $window at $x,$y, outer size ${width}x$height (window manager: $wm_name)"
shoot "$screenshot"
[ "$x,$y" = "58,77" ] || fail "window at $x,$y, not 58,77"
# The window manager's frame is part of the stored outer size.
[ "${width}x$height" = "401x197" ] || fail "outer size ${width}x$height, not 401x197"
# The window is painted: mostly the button-face grey, not the black root.
mean=$(convert "$screenshot" -crop "${width}x${height}+$x+$y" -format '%[fx:mean]' info:)
echo "mean brightness of the window: $mean"
awk -v m="$mean" 'BEGIN { exit !(m > 0.5) }' || fail "the window is not painted"

# The middle of Start (left 312, top 8, 75 by 25) in the client area.
click_start() { xdotool mousemove --window "$window" 349 20 sleep 0.1 click 1; }

if [ -d lowprec ]; then
  rm -f ixsat.pas elsat.pas
  click_start
  for _ in $(seq 600); do
    [ -f ixsat.pas ] && [ -f elsat.pas ] && break
    sleep 0.1
  done
  sleep 0.5  # "Processing Complete..." is painted once the loop resumes
  shoot "${screenshot%.png}-complete.png"
  if [ -f ixsat.pas ] && [ -f elsat.pas ]; then
    echo "Start wrote ixsat.pas ($(wc -c <ixsat.pas) bytes) and elsat.pas ($(wc -c <elsat.pas) bytes)"
    if [ -n "$convert" ]; then
      mkdir -p .window-units
      cp ixsat.pas elsat.pas .window-units/
      "$convert" --low --quiet
      cmp ixsat.pas .window-units/ixsat.pas && cmp elsat.pas .window-units/elsat.pas &&
        echo "tavrune-convert --low wrote the same units" || fail "tavrune-convert wrote other units"
      rm -rf .window-units
    fi
  else
    fail "Start did not write both units"
  fi

  if [ -n "$failure" ]; then
    rm lowprec/jupiter.2004
    click_start
    # The box is captioned with the application title, from the file name.
    title=$(basename "$tavrune")
    title=${title%%.*}
    title=${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")
    if read -r box _ < <(window_of "$title" 20); then
      sleep 0.5
      shoot "${screenshot%.png}-failure.png"
      close_window "$box"
      for _ in $(seq 50); do
        window_of "$title" 0.1 >/dev/null 2>&1 || break
      done
      ! window_of "$title" 0.1 >/dev/null 2>&1 || fail "the message box did not close"
    else
      fail "no message box captioned $title"
    fi
  fi
fi

close_window "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  fail "the program did not end when its window was closed"
fi
wait "$pid" && code=0 || code=$?
echo "exit code $code"
[ "$code" -eq 0 ] || fail "exit code $code"
exit "$status"
