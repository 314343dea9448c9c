#!/usr/bin/env bash
# In a Wayland session that has Xwayland (WAYLAND_DISPLAY and DISPLAY both
# set), the window starts on X11, where it can stay on top, unless the user
# chose a platform: QT_QPA_PLATFORM or -platform wins. A headless weston is
# the Wayland compositor; the X server is x11-session.sh's.
# Runs inside x11-session.sh. Usage: wayland_test.sh FANJIAN
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
weston=""
cleanup() {
  [ -n "$weston" ] && kill "$weston" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

socket="fanjian-test-$$"
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 > "$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.05
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
  echo "FAIL: weston did not start"
  cat "$work/weston.log"
  exit 1
fi

# Starts the program in the given environment with the Wayland client's
# protocol log on; sets $pid.
start() {
  env WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$@" > "$work/log" 2>&1 &
  pid=$!
}
stop() {
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
}

# on_x11 NAME COMMAND...: the window shows on the X server, and the program
# never speaks to the compositor.
on_x11() {
  local name=$1 window
  shift
  start "$@"
  if ! window=$(window_of "$pid"); then
    fail "$name: no window on the X server"
  elif grep -q 'wl_display@' "$work/log"; then
    fail "$name: the program spoke to the Wayland compositor"
  else
    pass "$name: on X11"
  fi
  stop
}

# on_wayland NAME COMMAND...: the window's toplevel and caption go to the
# compositor, and none shows on the X server.
on_wayland() {
  local name=$1 _
  shift
  start "$@"
  for _ in $(seq 200); do
    grep -q 'xdg_toplevel@[0-9]*\.set_title' "$work/log" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  if ! grep -q 'xdg_toplevel@[0-9]*\.set_title("拖放文件获得文件名 Ctrl+T 繁转简-sabolin")' "$work/log"; then
    fail "$name: no Wayland toplevel with the caption"
    tail -5 "$work/log"
  elif [ -n "$(xdotool search --pid "$pid" 2> /dev/null)" ]; then
    fail "$name: a window on the X server too"
  else
    pass "$name: on Wayland"
  fi
  stop
}

on_x11 "no platform chosen" env -u QT_QPA_PLATFORM "$binary"
on_wayland "QT_QPA_PLATFORM=wayland" env QT_QPA_PLATFORM=wayland "$binary"
on_wayland "-platform wayland" env -u QT_QPA_PLATFORM "$binary" -platform wayland
on_x11 "QT_QPA_PLATFORM=xcb" env QT_QPA_PLATFORM=xcb "$binary"
# A Wayland session without Xwayland: Wayland it is.
on_wayland "no DISPLAY" env -u QT_QPA_PLATFORM -u DISPLAY "$binary"

finish
