#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox),
# both started here and stopped when the command ends; exits with the
# command's status.
# Usage: x11-session.sh COMMAND [ARG...]
set -u

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" HOME="${HOME:-$runtime}"

# Xvfb picks a free display itself (its lock file is taken atomically, so
# parallel sessions never share one) and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$runtime/display" > "$runtime/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${openbox:-}" ] && kill "$openbox" 2> /dev/null
  kill "$xvfb" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

display=""
for _ in $(seq 200); do
  display=$(tr -dc 0-9 < "$runtime/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb" 2> /dev/null || break
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "x11-session: Xvfb did not start" >&2
  cat "$runtime/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

openbox --sm-disable > "$runtime/openbox.log" 2>&1 &
openbox=$!
# openbox is up once it owns the window manager selection.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; then
  echo "x11-session: openbox did not start on $DISPLAY" >&2
  cat "$runtime/openbox.log" >&2
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
