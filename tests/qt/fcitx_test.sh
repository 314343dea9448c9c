#!/usr/bin/env bash
# Ctrl+T while fcitx5's pinyin is composing: what it composes is committed
# into the text and converted with it, and the composition ends, so the next
# key types rather than picks a candidate. The real program and a real
# fcitx5 on x11-session.sh's X server; keys through the X server.
# Usage: fcitx_test.sh FANJIAN
set -u
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# A profile of its own: pinyin beside the US keyboard.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat > "$XDG_CONFIG_HOME/fcitx5/profile" << 'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE

# A bus of the test's own, started here rather than by x11-session.sh: a
# call that comes before fcitx5 has its name starts another fcitx5 through
# the bus, in the bus's environment, which must be this profile's.
address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 3> "$work/bus.pid") || exit 1
pids+=("$(cat "$work/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS="$address" QT_IM_MODULE=fcitx
fcitx5 --disable=wayland,waylandim,notificationitem,kimpanel,clipboard > "$work/fcitx5.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  fcitx5-remote > /dev/null 2>&1 && break
  sleep 0.1
done

cp "$binary" "$work/fanjian"
printf 'hao=HAO\r\n' > "$work/Big5_GB.txt"
"$work/fanjian" > "$work/fanjian.log" 2>&1 &
pids+=($!)
window=$(window_of "${pids[-1]}") || { echo "FAIL: the window did not show"; exit 1; }
activate "$window" || { echo "FAIL: the window did not become active"; exit 1; }
# Pinyin on for the window's input context, once fcitx5 knows it.
for _ in $(seq 50); do
  fcitx5-remote -o
  [ "$(fcitx5-remote)" = 2 ] && break
  sleep 0.1
done
[ "$(fcitx5-remote)" = 2 ] || { echo "FAIL: fcitx5 did not turn pinyin on"; cat "$work/fcitx5.log"; exit 1; }

# "hao" is being composed; Ctrl+T; then 1, which would pick the first
# candidate (好) if the composition were still going on. Each key goes from
# the window to fcitx5 over D-Bus and back, and neither shows from outside
# when it has handled one: the half seconds between them are a typist's
# pauses, with no event to wait on.
xdotool type --delay 50 hao
sleep 0.5
xdotool key --clearmodifiers ctrl+t
sleep 0.5
xdotool type --delay 50 1
sleep 0.5
xdotool key --clearmodifiers ctrl+a ctrl+c
text=""
for _ in $(seq 30); do
  text=$(clipboard)
  [ -n "$text" ] && break
  sleep 0.1
done
if [ "$text" != "HAO1" ]; then
  echo "FAIL: the text box holds '$text', not HAO1"
  exit 1
fi
echo "PASS: the composition was committed, converted and ended"
