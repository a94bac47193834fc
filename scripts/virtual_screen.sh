# Shell functions for the desktop tests: a virtual X screen of their own, a
# window manager on it, and waits that poll for a condition until a bound
# of time passes, then fail saying what did not come. Source it:
#   . scripts/virtual_screen.sh
# Needs Xvfb, xauth, mcookie and xwininfo; openbox and wmctrl for
# start_window_manager.
#
# Xvfb picks its display number itself and reports it once it accepts
# connections (-displayfd), so screens started at the same moment never
# share a number, and nothing connects before the server answers. xvfb-run
# -a guesses a free number from the lock files instead: two tests started
# together pick the same one, and after retrying with another the loser
# runs its command before that server answers.

# within SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds
# (status 0) or SECONDS of the clock have passed (status 1). Counted by the
# clock, not by tries, since on a busy machine each try takes longer.
within() {
  local bound=$1 start now
  shift
  start=${EPOCHREALTIME/./}
  while :; do
    "$@" && return 0
    now=${EPOCHREALTIME/./}
    ((now - start < bound * 1000000)) || return 1
    sleep 0.1
  done
}

screen_dir="" screen_pid="" manager_pid=""
# stop_virtual_screen: ends the window manager and the server started here.
stop_virtual_screen() {
  [ -z "$manager_pid" ] || kill "$manager_pid" 2>/dev/null || true
  [ -z "$screen_pid" ] || kill "$screen_pid" 2>/dev/null || true
  [ -z "$screen_pid" ] || wait "$screen_pid" 2>/dev/null || true
  [ -z "$screen_dir" ] || rm -rf "$screen_dir"
  manager_pid="" screen_pid="" screen_dir=""
}

screen_answers() { xwininfo -root >/dev/null 2>&1; }
display_number_written() {
  [ -s "$screen_dir/display" ] || { kill -0 "$screen_pid" 2>/dev/null || return 0; return 1; }
}

# start_virtual_screen SCREEN DPI: starts Xvfb with one screen (SCREEN as
# WIDTHxHEIGHTxDEPTH) at DPI, exports DISPLAY and XAUTHORITY, and returns
# once the server answers (within 30 s); else says why and returns 1.
start_virtual_screen() {
  local cookie number
  screen_dir=$(mktemp -d)
  export XAUTHORITY=$screen_dir/authority
  : >"$XAUTHORITY"
  cookie=$(mcookie)
  # The server takes every cookie of its file; the entry for the real
  # number is added once it is known.
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "$1" -dpi "$2" \
    3>"$screen_dir/display" >"$screen_dir/server.log" 2>&1 &
  screen_pid=$!
  if ! within 30 display_number_written || [ ! -s "$screen_dir/display" ]; then
    echo "FAIL: the virtual screen did not start within 30 s:"
    cat "$screen_dir/server.log"
    return 1
  fi
  number=$(head -1 "$screen_dir/display")
  export DISPLAY=:$number
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
  within 30 screen_answers || {
    echo "FAIL: the virtual screen $DISPLAY does not answer within 30 s"
    return 1
  }
}

manager_answers() {
  kill -0 "$manager_pid" 2>/dev/null || return 0
  wmctrl -m >/dev/null 2>&1
}

# start_window_manager: starts openbox on the screen and returns once it
# manages it (within 30 s); else says why and returns 1.
start_window_manager() {
  openbox >"$screen_dir/manager.log" 2>&1 &
  manager_pid=$!
  if ! within 30 manager_answers || ! kill -0 "$manager_pid" 2>/dev/null; then
    echo "FAIL: the window manager did not start within 30 s:"
    cat "$screen_dir/manager.log"
    return 1
  fi
}

# set_screen_resolution DPI: sets the desktop's font resolution (Xft.dpi),
# the way a desktop's settings do, for the programs started afterwards.
set_screen_resolution() {
  xrdb -nocpp -merge - <<<"Xft.dpi: $1"
  xrdb -query | grep -qx "Xft.dpi:[[:space:]]*$1" || {
    echo "FAIL: Xft.dpi $1 was not set"
    return 1
  }
}
