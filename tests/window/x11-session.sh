#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox),
# both started here and stopped when the command ends; exits with the
# command's status.
# Usage: x11-session.sh COMMAND [ARG...]
set -u

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-$runtime}"
xvfb="" openbox=""

stop_servers() {
  [ -n "$openbox" ] && kill "$openbox" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
  xvfb="" openbox=""
}
cleanup() {
  stop_servers
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts Xvfb and openbox; false when either did not come up. Xvfb picks a
# free display itself and writes its number once it accepts connections.
start_servers() {
  : > "$runtime/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$runtime/display" > "$runtime/xvfb.log" 2>&1 &
  xvfb=$!
  local display="" _
  for _ in $(seq 200); do
    display=$(tr -dc 0-9 < "$runtime/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2> /dev/null || break
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "x11-session: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"

  openbox --sm-disable > "$runtime/openbox.log" 2>&1 &
  openbox=$!
  # openbox is up once it owns the window manager selection.
  for _ in $(seq 200); do
    if ! kill -0 "$xvfb" 2> /dev/null || ! kill -0 "$openbox" 2> /dev/null; then break; fi
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "x11-session: openbox did not start on $DISPLAY" >&2
  return 1
}

# A display that another server takes at the same moment can fail the
# start; a new start picks another display.
started=false
for attempt in 1 2 3 4 5; do
  if start_servers; then
    started=true
    break
  fi
  cat "$runtime/xvfb.log" "$runtime/openbox.log" >&2
  stop_servers
  [ "$attempt" -lt 5 ] && echo "x11-session: starting again" >&2
done
$started || exit 1

QT_QPA_PLATFORM=xcb "$@"
