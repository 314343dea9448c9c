# Finding and activating a program's window on the session's X server, for
# the shell tests and scripts that run inside x11-session.sh. Source it.
# xdotool's own --sync waits stop with BadWindow when any window on the
# server goes away during their walk of the tree (a program that has just
# ended, a frame that the window manager drops); these waits try again.

# window_of PID: prints the id of the first visible window of PID once it
# shows (20 s at most); false when none does or PID ends first.
window_of() {
  local id _
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --pid "$1" 2> /dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$1" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

# activate WINDOW: asks the window manager once to activate WINDOW, which
# shows and so is managed, and waits until it is the active window (20 s at
# most); false, saying which window is active instead, when it never is.
activate() {
  local window=$(($1)) _
  xdotool windowactivate "$window" 2> /dev/null
  for _ in $(seq 200); do
    [ "$(xdotool getactivewindow 2> /dev/null)" = "$window" ] && return 0
    sleep 0.1
  done
  echo "activate: window $window did not become active; the active window is $(xdotool getactivewindow 2>&1)" >&2
  return 1
}

# clipboard: prints the X clipboard's text. A copy's owner that never answers
# (Wine's clipboard now and then) gives nothing after 5 s, said on standard
# error, instead of a wait without end.
clipboard() {
  timeout 5 xclip -out -selection clipboard 2> /dev/null
  local status=$?
  [ "$status" -eq 124 ] && echo "clipboard: its owner did not answer within 5 s" >&2
  return "$status"
}

# wm_round_trip: returns once the window manager has handled every request
# sent to it before (openbox handles them in order): it changes the number
# of desktops and back, and waits for each change to show (5 s at most).
desktops() { xprop -root _NET_NUMBER_OF_DESKTOPS 2> /dev/null | sed -n 's/.* = //p'; }
set_desktops() {
  wmctrl -n "$1"
  for _ in $(seq 250); do
    [ "$(desktops)" = "$1" ] && return 0
    sleep 0.02
  done
  echo "x11: the window manager did not take $1 desktops (it shows $(desktops))" >&2
  return 1
}
wm_round_trip() {
  local count
  count=$(desktops)
  [ -n "$count" ] && set_desktops $((count + 1)) && set_desktops "$count"
}
