#!/usr/bin/env bash
# The window finds its table next to its real executable even when the
# folder's name is not valid UTF-8 (here the GBK bytes of 测): Ctrl+T converts
# with the table in that folder, and with the table gone the message box is
# captioned with the program's name. Runs inside x11-session.sh.
# Usage: odd_folder_test.sh FANJIAN
set -u
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

folder="$work/$(printf '\262\342')"
mkdir "$folder" || exit 1
cp "$binary" "$folder/fanjian" || exit 1
printf 'AB=XY\r\n' > "$folder/Big5_GB.txt"

cd "$work" || exit 1
"$folder/fanjian" > "$work/fanjian.log" 2>&1 &
pid=$!
if ! window=$(window_of "$pid") || ! activate "$window"; then
  echo "FAIL: the window did not show, or did not become active"
  cat "$work/fanjian.log"
  exit 1
fi

# wait_for_text TEXT: true when the text box holds TEXT, read back through
# one Ctrl+A Ctrl+C: the window handles its keys in order, so the copy shows
# the box after the keys before it. A marker put on the clipboard first
# tells when the copy has come (10 s at most); TEXT_SEEN is what it held.
wait_for_text() {
  local marker="(marker $RANDOM)"
  printf '%s' "$marker" | xclip -i -selection clipboard > /dev/null 2>&1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  for _ in $(seq 100); do
    TEXT_SEEN=$(clipboard || true)
    [ "$TEXT_SEEN" != "$marker" ] && break
    sleep 0.1
  done
  [ "$TEXT_SEEN" = "$1" ]
}

xdotool key --clearmodifiers a b
if ! wait_for_text ab; then
  echo "FAIL: typing reached no text box: it holds '$TEXT_SEEN'"
  exit 1
fi
xdotool key --clearmodifiers ctrl+t
if ! wait_for_text XY; then
  echo "FAIL: the text box holds '$TEXT_SEEN', not the text converted with the folder's table"
  for id in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
    [ "$id" = "$window" ] || echo "another window is open: $(xprop -id "$id" WM_NAME)"
  done
  cat "$work/fanjian.log"
  exit 1
fi
echo "PASS: Ctrl+T used the table next to the executable"

rm "$folder/Big5_GB.txt"
xdotool key --clearmodifiers ctrl+t
box=""
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | grep -vx "$window" | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -z "$box" ]; then
  echo "FAIL: no missing-table box came with the table gone"
  exit 1
fi
caption=$(LC_ALL=C.UTF-8 xprop -id "$box" -notype _NET_WM_NAME)
if [ "$caption" != '_NET_WM_NAME = "fanjian"' ]; then
  echo "FAIL: the box's caption is $caption"
  exit 1
fi
echo "PASS: the missing-table box is captioned fanjian"
