#!/usr/bin/env bash
# Runs the built desktop program on a virtual X screen as a user would, and
# says what did not go as expected (exit 1). scripts/run.sh shows the window
# this way where there is no display; the GUI tests (tests/gui/CMakeLists.txt)
# run it with the options below:
#   0. in a working folder without higprec/ or lowprec/, expects the folder
#      dialog "Open a Data Folder" before the window, takes a screenshot and
#      cancels it (closes it as a window manager would): the program goes on
#      in that folder;
#   1. starts it in a working folder and checks where its window is and its
#      outer size (under openbox, a real window manager, whose frame the
#      outer size includes), that it is painted, and that its controls fit
#      (no scroll bar at the bottom; with --dpi, one); screenshot;
#   2. with --sample, writes a small data set first; with data there, clicks
#      Start, waits for both units and takes a screenshot; with --convert,
#      checks that tavrune-convert writes the very same units;
#   3. with --failure, removes one coefficient file, clicks Start again and
#      expects the failure message box, captioned with the application title;
#      screenshot; closes the box;
#   4. closes the window as a window manager would and expects exit code 0.
# With --lock-held, step 2 is another: another conversion holds the
# folder's lock; Start shows that the run waits (the status line changes),
# a close as a window manager sends it gives the wait up, and the program
# ends with exit code 0, the earlier units untouched.
#
#   desktop_run.sh [--folder DIR] [--argument] [--sample KELDO_SAMPLE]
#                  [--convert TAVRUNE_CONVERT] [--failure] [--dpi DPI] [--lock-held]
#                  TAVRUNE SCREENSHOT
#
# With --argument the program starts in / and is given the working folder as
# its argument, as a desktop entry or a file manager starts it.
# With --dpi the desktop's font resolution (Xft.dpi) is DPI, as a desktop's
# settings set it: the window keeps its stored place and outer size, its
# controls grow so that they no longer fit (it shows scroll bars, and Start
# lies outside the visible part), and step 2 presses Space on the focused
# Start instead of clicking it.
# Without --folder it works in a new temporary folder. Screenshots go to
# SCREENSHOT and, for steps 2 and 3, SCREENSHOT with "-complete" and
# "-failure" before ".png". Windows are found, clicked and closed with
# xdotool, wmctrl, xwininfo and xprop. Every wait is bounded by the clock
# and fails saying what did not come (scripts/virtual_screen.sh). Exits 77
# (reported by ctest as skipped) when Xvfb, xauth, openbox, ImageMagick
# (import, convert) or one of those is missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=scripts/virtual_screen.sh
. "$here/virtual_screen.sh"

folder="" sample="" convert="" failure="" argument="" dpi="" lock_held=""
while [ $# -gt 2 ]; do
  case $1 in
    --folder) folder=$(realpath "$2"); shift 2 ;;
    --sample) sample=$(realpath "$2"); shift 2 ;;
    --convert) convert=$(realpath "$2"); shift 2 ;;
    --failure) failure=1; shift ;;
    --lock-held) lock_held=1; shift ;;
    --argument) argument=1; shift ;;
    --dpi) dpi=$2; shift 2 ;;
    *) echo "desktop_run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: see the head of $0" >&2; exit 2; }
tavrune=$(realpath "$1")
screenshot=$(realpath -m "$2")

tools=(Xvfb xauth mcookie openbox import convert xdotool wmctrl xwininfo xprop)
[ -z "$dpi" ] || tools+=(xrdb)
[ -z "$lock_held" ] || tools+=(flock)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# The window as the toolkit picks it, with no variable of its own set.
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI \
  QT_ENABLE_HIGHDPI_SCALING QT_AUTO_SCREEN_SCALE_FACTOR QT_SCALE_FACTOR_ROUNDING_POLICY
work="" runtime="" pid=""
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  stop_virtual_screen
  [ -z "$work" ] || rm -rf "$work"
  [ -z "$runtime" ] || rm -rf "$runtime"
}
trap cleanup EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime
fi
start_virtual_screen 640x480x24 96 || exit 1
start_window_manager || exit 1
[ -z "$dpi" ] || set_screen_resolution "$dpi" || exit 1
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
# visible_window TITLE: the first mapped window titled exactly TITLE.
visible_window() {
  local pattern
  pattern="^$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1")\$"
  xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1
}
window_found="" window_title=""
found() { window_found=$(visible_window "$window_title") && [ -n "$window_found" ]; }
gone() { ! found; }
# framed ID: the window manager manages the window and has framed it: the
# frame extents are set, so a close request reaches the window and the
# outer rectangle is final.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; }
# window_of TITLE [SECONDS]: once a mapped window titled exactly TITLE exists
# and the window manager has framed it (within SECONDS, default 30), prints
# its id; fails when none comes.
window_of() {
  window_title=$1
  if within "${2:-30}" found && within "${2:-30}" framed "$window_found"; then
    echo "$window_found"
    return 0
  fi
  echo "desktop_run.sh: no framed window titled '$1' within ${2:-30} s" >&2
  return 1
}
# close_window ID: asks the window to close, as the frame's close button does.
close_window() { wmctrl -i -c "$1"; }
shoot() {
  import -window root "$1"
  echo "screenshot: $1"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }

if [ -n "$argument" ]; then
  (cd / && exec "$tavrune" "$folder") &
else
  "$tavrune" &
fi
pid=$!

if [ ! -d lowprec ] && [ ! -d higprec ]; then
  if dialog=$(window_of "Open a Data Folder"); then
    shoot "${screenshot%.png}-folder-dialog.png"
    [ -z "$(visible_window "KELDO Converter")" ] || fail "the window shows before the dialog"
    close_window "$dialog"
    window_title="Open a Data Folder"
    within 30 gone || fail "the folder dialog did not close within 30 s"
  else
    fail "no folder dialog at a start without data"
  fi
fi

window=$(window_of "KELDO Converter") || exit 1
# The program places the window and fits its outer size once it knows the
# frame; the stored place and outer size, the frame included.
rectangle=""
placed() {
  read -r _ x y width height < <(outer_rectangle "$window")
  rectangle="$x,$y ${width}x$height"
  [ "$rectangle" = "58,77 401x197" ]
}
within 30 placed || fail "the window is at $rectangle, not at 58,77 with outer size 401x197"
echo "window $window: $rectangle, frame included (window manager: openbox)"
# The window is painted: mostly the button-face grey, not the black root.
mean=""
painted() {
  shoot "$screenshot" >/dev/null
  mean=$(convert "$screenshot" -crop "${width}x${height}+$x+$y" -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.5) }'
}
within 30 painted || fail "the window is not painted (mean brightness $mean)"
echo "screenshot: $screenshot (mean brightness of the window: $mean)"
# The bottom 8 pixel rows of the client area: plain button face below the
# controls at the design's resolution; a horizontal scroll bar once the
# controls have grown beyond the window.
client=$(xwininfo -id "$window")
read -r client_x client_y client_width client_height <<<"$(sed -n \
  -e 's/^ *Absolute upper-left X: *//p' -e 's/^ *Absolute upper-left Y: *//p' \
  -e 's/^ *Width: *//p' -e 's/^ *Height: *//p' <<<"$client" | tr '\n' ' ')"
bottom=$(convert "$screenshot" \
  -crop "${client_width}x8+$client_x+$((client_y + client_height - 8))" \
  -format '%[fx:standard_deviation]' info:)
if [ -z "$dpi" ]; then
  awk -v d="$bottom" 'BEGIN { exit !(d == 0) }' ||
    fail "the bottom of the window is not plain (deviation $bottom): a scroll bar?"
else
  awk -v d="$bottom" 'BEGIN { exit !(d > 0.05) }' ||
    fail "no scroll bar at the bottom (deviation $bottom): the controls did not grow"
  echo "the controls outgrow the window: a scroll bar at its bottom (deviation $bottom)"
fi

# The middle of Start (left 312, top 8, 75 by 25) in the client area; with
# grown controls, Space on Start, which has the focus from the start.
click_start() {
  if [ -n "$dpi" ]; then
    xdotool key space
  else
    xdotool mousemove --window "$window" 349 20 click 1
  fi
}
units_written() { [ -f ixsat.pas ] && [ -f elsat.pas ]; }

# status_line FILE: the status label (24, 32, 265 by 17 in the client
# area) as on the screen now, as pixels in FILE.
status_line() {
  local info left top
  info=$(xwininfo -id "$window")
  left=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  top=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  import -window root -crop "265x17+$((left + 24))+$((top + 32))" "$1"
}
status_changed() {
  status_line "$screen_dir/status-now.png"
  ! cmp -s <(convert "$screen_dir/status-before.png" rgb:-) \
    <(convert "$screen_dir/status-now.png" rgb:-)
}
locked() { ! flock -n -x . true; }

if [ -n "$lock_held" ] && [ -d lowprec ]; then
  printf 'earlier ixsat' >ixsat.pas
  printf 'earlier elsat' >elsat.pas
  # Held by this shell, as another conversion holds it.
  exec {lock_fd}<.
  flock -x "$lock_fd"
  locked || fail "the lock of the folder is not held"
  status_line "$screen_dir/status-before.png"
  click_start
  if within 30 status_changed; then
    shoot "${screenshot%.png}-waiting.png"
    close_window "$window"
    # Well within the run's own bound of the wait (30 s), which would end
    # the wait too.
    within 10 ended || fail "the program did not end within 10 s of a close while it waits"
  else
    fail "the status line did not change within 30 s of Start while the lock is held"
  fi
  [ "$(cat ixsat.pas)" = "earlier ixsat" ] && [ "$(cat elsat.pas)" = "earlier elsat" ] ||
    fail "the earlier units changed"
  exec {lock_fd}<&-
elif [ -d lowprec ]; then
  rm -f ixsat.pas elsat.pas
  click_start
  if within 60 units_written; then
    # The units are placed at the end of the run, so "Processing
    # Complete..." is painted at most one event later.
    shoot "${screenshot%.png}-complete.png"
    echo "Start wrote ixsat.pas ($(wc -c <ixsat.pas) bytes) and elsat.pas ($(wc -c <elsat.pas) bytes)"
    if [ -n "$convert" ]; then
      mkdir -p .window-units
      cp ixsat.pas elsat.pas .window-units/
      "$convert" --low --quiet
      cmp ixsat.pas .window-units/ixsat.pas && cmp elsat.pas .window-units/elsat.pas &&
        echo "tavrune-convert --low wrote the same units" ||
        fail "tavrune-convert --low wrote other units"
      rm -rf .window-units
    fi
  else
    shoot "${screenshot%.png}-complete.png"
    fail "Start did not write both units within 60 s"
  fi

  if [ -n "$failure" ]; then
    rm lowprec/jupiter.2004
    click_start
    # The box is captioned with the application title, from the file name.
    title=$(basename "$tavrune")
    title=${title%%.*}
    title=${title:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${title:1}")
    if box=$(window_of "$title"); then
      shoot "${screenshot%.png}-failure.png"
      close_window "$box"
      window_title=$title
      within 30 gone || fail "the message box did not close within 30 s"
    else
      fail "no message box captioned $title"
    fi
  fi
fi

kill -0 "$pid" 2>/dev/null && close_window "$window"
if within 30 ended; then
  wait "$pid" && code=0 || code=$?
  pid=""
  echo "exit code $code"
  [ "$code" -eq 0 ] || fail "exit code $code"
else
  fail "the program did not end within 30 s of its window being closed"
fi
exit "$status"
