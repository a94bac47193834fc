#!/usr/bin/env bash
# The main job: installs the Debian packages needed, builds the programs
# (preset ci), writes the sample data set into ./sample and starts the
# "KELDO Converter" window there. Choose a precision model and press Start:
# the window converts ./sample/lowprec or ./sample/higprec into
# ./sample/ixsat.pas and ./sample/elsat.pas.
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY empty) it says so and, when
# xvfb-run is installed, starts the window on a virtual screen instead: it
# takes a screenshot (./sample/tavrune-window.png), presses Start, checks
# that tavrune-convert writes the same units, closes the window and exits 0.
# Without xvfb-run it converts with tavrune-convert alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh

cmake --preset ci
cmake --build --preset ci -j "${KELDO_JOBS:-$(nproc)}" --target tavrune tavrune-convert keldo-sample

bin=$root/build/ci
mkdir -p sample
"$bin/tools/sample_data/keldo-sample" sample
echo "Sample data set written to $root/sample (higprec/, lowprec/)."
cd sample

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the window in $root/sample."
  exec "$bin/src/gui/tavrune"
fi

cat <<'TEXT'
There is no display here: neither DISPLAY nor WAYLAND_DISPLAY is set, so the
window cannot be shown on a screen. To see it, run this command from a
desktop session, or over SSH with X forwarding (ssh -X), or start a virtual
screen yourself (Xvfb :1 & DISPLAY=:1 scripts/run.sh) and look at it with a
VNC or screenshot tool.
TEXT

if command -v xvfb-run >/dev/null; then
  echo
  echo "Starting the window on a virtual screen (xvfb-run) instead; it presses Start"
  echo "(low precision) and compares the units with those of tavrune-convert:"
  if "$root/scripts/desktop_run.sh" --folder "$root/sample" \
       --convert "$bin/src/cli/tavrune-convert" \
       "$bin/src/gui/tavrune" "$root/sample/tavrune-window.png"; then
    echo "Done: the window converted $root/sample into ixsat.pas and elsat.pas;"
    echo "screenshots: $root/sample/tavrune-window.png, $root/sample/tavrune-window-complete.png."
    exit 0
  fi
  echo "The window did not run as expected (see above)."
else
  echo "xvfb-run is not installed (apt-get install xvfb xauth), so the window is not started."
fi

echo
echo "Converting the low precision set with tavrune-convert, as Start would:"
"$bin/src/cli/tavrune-convert" --low --quiet
ls -l ixsat.pas elsat.pas
echo "Done: $root/sample/ixsat.pas and $root/sample/elsat.pas."
exit 0
