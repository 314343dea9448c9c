#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox),
# both started here and stopped when the command ends.
# Usage: x11-session.sh COMMAND [ARG...]
set -u

for display in $(seq 90 190); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
done
export DISPLAY=":$display"
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-$runtime}"

Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp > "$runtime/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  kill "${openbox:-}" 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 100); do
  xdpyinfo > /dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo > /dev/null 2>&1; then
  echo "x11-session: Xvfb did not start on $DISPLAY" >&2
  cat "$runtime/xvfb.log" >&2
  exit 1
fi

openbox --sm-disable > "$runtime/openbox.log" 2>&1 &
openbox=$!
# openbox is up once it owns the window manager selection.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$@"
