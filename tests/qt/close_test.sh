#!/usr/bin/env bash
# Closing the window the way a user does ends the program with status 0:
# with openbox's Alt+F4, and with a close request from a task bar or pager
# (_NET_CLOSE_WINDOW, sent here by wmctrl). Runs inside x11-session.sh.
# Usage: close_test.sh FANJIAN
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# close_with HOW COMMAND...: starts the program, waits for its window, makes it
# the active window, runs COMMAND with the window's id appended, and expects
# the program to end with status 0.
close_with() {
  local how=$1 pid window status
  shift
  "$binary" > "$work/fanjian.log" 2>&1 &
  pid=$!
  if ! window=$(window_of "$pid") || ! activate "$window"; then
    fail "$how: the window did not show, or did not become active"
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    return
  fi
  "$@" "$window"
  for _ in $(seq 400); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2> /dev/null; then
    fail "$how: the program was still running 20 s after the close"
    xwininfo -id "$window" > /dev/null 2>&1 && echo "  its window is still there (active: $(xdotool getactivewindow 2> /dev/null))"
    kill "$pid"
    wait "$pid" 2> /dev/null
    return
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$how: exit status $status"
    cat "$work/fanjian.log"
    return
  fi
  pass "$how: exit status 0"
}

# The key goes through the X server to the window manager's binding.
alt_f4() { xdotool key --clearmodifiers alt+F4; }
close_request() { wmctrl -i -c "$1"; }

close_with "Alt+F4" alt_f4
close_with "close request (wmctrl -c)" close_request

finish
