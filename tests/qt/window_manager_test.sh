#!/usr/bin/env bash
# The real program under one window manager: its outer frame at 511,137 with
# 448 x 261 (title bar and borders included; where the window manager draws
# no frame, the window itself), always on top of an activated window, the
# caption exactly as set, and the program's name and icon for task bars.
# Runs inside x11-session.sh --wm WM.
# Usage: window_manager_test.sh WM FANJIAN DRAG_SOURCE
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"
wm=$1
binary=$(realpath "$2")
other_program=$(realpath "$3")
export LC_ALL=C.UTF-8  # xprop prints UTF8_STRING properties in the locale's encoding
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

# The outer frame X,Y WIDTHxHEIGHT: the client area grown by _NET_FRAME_EXTENTS.
outer_frame() {
  local x y w h left=0 right=0 top=0 bottom=0 extents
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
  case "$extents" in *=*) IFS=', ' read -r left right top bottom <<< "${extents#*= }" ;; esac
  echo "$((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom))"
}
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# True when window $1 is stacked above window $2.
stacked_above() {
  local upper=$(($1)) lower=$(($2)) seen_lower=false id
  for id in $(stacking); do
    id=$((id))
    [ "$id" -eq "$lower" ] && seen_lower=true
    [ "$id" -eq "$upper" ] && { $seen_lower && return 0; return 1; }
  done
  return 1
}
# Waits up to 5 s for a command to succeed.
eventually() {
  local _
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

"$binary" > "$work/fanjian.log" 2>&1 &
pids+=($!)
if ! window=$(window_of "${pids[0]}"); then
  fail "the window did not show"
  cat "$work/fanjian.log"
  exit 1
fi

frame_is_right() { [ "$(outer_frame "$window")" = "511,137 448x261" ]; }
if eventually frame_is_right; then
  pass "outer frame 511,137 448x261"
else
  fail "outer frame $(outer_frame "$window"), not 511,137 448x261"
fi
if [ "$wm" = none ]; then
  xwininfo -tree -id "$window" | grep -q 'Parent window id: .*(the root window)' || fail "a frame without a window manager"
fi

caption=$(xprop -id "$window" -notype _NET_WM_NAME)
expected='_NET_WM_NAME = "拖放文件获得文件名 Ctrl+T 繁转简-sabolin"'
[ "$caption" = "$expected" ] && pass "caption" || fail "caption: $caption"

class=$(xprop -id "$window" -notype WM_CLASS)
[ "$class" = 'WM_CLASS = "fanjian", "fanjian"' ] && pass "WM_CLASS" || fail "$class"
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) " ] &&
  pass "icon sizes" || fail "icon sizes: $icons"

if [ "$wm" != none ]; then
  # Stacking is the window manager's: an ordinary window over the form,
  # activated and raised, stays below it.
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "no _NET_WM_STATE_ABOVE"
  "$other_program" --title "ordinary window" --geometry 300,100,600,400 > /dev/null 2>&1 &
  pids+=($!)
  if ! other=$(window_of "${pids[1]}"); then
    fail "the other window did not show"
  else
    activate "$other" || fail "the other window did not become active"
    xdotool windowraise "$other"
    if eventually stacked_above "$window" "$other"; then
      pass "on top of an activated window"
    else
      fail "stacked below an activated window: $(stacking)"
    fi
    # A click on the form takes the focus back; it is still on top.
    xdotool mousemove --sync 735 260 click 1
    form_active() { [ "$(($(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')))" -eq "$((window))" ]; }
    eventually form_active || fail "a click did not activate the form"
    stacked_above "$window" "$other" || fail "the form fell below after a click"
  fi
fi

finish
