#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager, both
# started here and stopped when the command ends; exits with the command's
# status. The command runs with QT_QPA_PLATFORM=xcb.
# Usage: x11-session.sh [--wm openbox|icewm|xfwm4|none] COMMAND [ARG...]
#   --wm  the window manager (default openbox); none runs the X server alone
set -u

wm=openbox
if [ "${1:-}" = --wm ]; then
  wm=${2:-}
  shift 2
fi
case "$wm" in
  openbox | icewm | xfwm4 | none) ;;
  *) echo "x11-session: unknown window manager '$wm'" >&2; exit 2 ;;
esac

. "$(dirname "$0")/x11-windows.sh"
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-$runtime}"
xvfb="" manager="" bus=""

stop_servers() {
  [ -n "$manager" ] && kill "$manager" 2> /dev/null
  [ -n "$bus" ] && kill "$bus" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
  xvfb="" manager="" bus=""
}
cleanup() {
  stop_servers
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# xfwm4 keeps its settings in xfconfd, which a session bus starts for it: a
# bus of the session's own, so that nothing outlives it.
start_bus() {
  local address
  address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 3> "$runtime/bus.pid") || return 1
  bus=$(cat "$runtime/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS="$address"
}

start_manager() {
  case "$wm" in
    openbox) openbox --sm-disable > "$runtime/wm.log" 2>&1 & ;;
    icewm) icewm > "$runtime/wm.log" 2>&1 & ;;
    xfwm4)
      start_bus || return 1
      NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable > "$runtime/wm.log" 2>&1 &
      ;;
  esac
  manager=$!
}

# Starts Xvfb and the window manager; false when either did not come up.
# Xvfb picks a free display itself and writes its number once it listens.
# It listens on Linux's abstract socket only, which goes with its process,
# and it does not reset when its last client leaves (-noreset): a reset
# refuses the clients that come meanwhile, such as a window manager or the
# program right after a short-lived xprop.
start_servers() {
  : > "$runtime/display"
  : > "$runtime/wm.log"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -nolisten unix -noreset 3> "$runtime/display" > "$runtime/xvfb.log" 2>&1 &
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
  # Under load the first client may come before the server takes it: the
  # server is up once a client's request has its answer.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK > /dev/null 2>&1 && break
    kill -0 "$xvfb" 2> /dev/null || break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK > /dev/null 2>&1; then
    echo "x11-session: Xvfb on $DISPLAY does not answer" >&2
    return 1
  fi
  [ "$wm" = none ] && return 0

  start_manager || return 1
  # The window manager is up once it owns the window manager selection.
  for _ in $(seq 200); do
    if ! kill -0 "$xvfb" 2> /dev/null || ! kill -0 "$manager" 2> /dev/null; then break; fi
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "x11-session: $wm did not start on $DISPLAY" >&2
  return 1
}

# The X server may take the keyboard's map anew at the first key that
# xdotool sends, and openbox then grabs its key bindings again: a key that
# comes meanwhile (Alt+F4) passes them by. So the first key goes here, and
# a change of the number of desktops and back, which openbox makes only
# once it has handled what came before, shows that it is done.
settle_keyboard() {
  xdotool key F4
  wm_round_trip
}

# Under a full parallel run, now and then a display that Xvfb has just
# taken stops answering before the window manager connects (another
# server's socket of that number is still going away). The servers, never
# the command, are then started again, at most twice, and the log says so.
for attempt in 1 2 3; do
  start_servers && break
  echo "x11-session: what Xvfb and $wm said:" >&2
  cat "$runtime/xvfb.log" "$runtime/wm.log" >&2
  stop_servers
  [ "$attempt" = 3 ] && exit 1
  echo "x11-session: the servers did not come up (attempt $attempt); starting them again" >&2
done
[ "$wm" = openbox ] && settle_keyboard


QT_QPA_PLATFORM=xcb "$@"
