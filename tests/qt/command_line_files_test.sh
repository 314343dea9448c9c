#!/usr/bin/env bash
# Files named on the command line (a desktop entry's %F) are listed as a
# drop of them: their names one per line and their count in the caption.
# Starts the real program for each case. Runs inside x11-session.sh.
# Usage: command_line_files_test.sh FANJIAN
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

window_name() { xprop -id "$1" -notype _NET_WM_NAME 2> /dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
# The text box's whole text, through Ctrl+A and Ctrl+C and the X clipboard.
copy_text() {
  local marker="(marker $RANDOM)"
  printf '%s' "$marker" | xclip -i -selection clipboard > /dev/null 2>&1
  xdotool key --clearmodifiers ctrl+a ctrl+c
  for _ in $(seq 100); do [ "$(clipboard)" != "$marker" ] && break; sleep 0.1; done
  clipboard
}

mkdir folder
printf x > a.txt; printf x > 'b c.txt'; printf x > '淺 ö.txt'; printf x > -x.txt
gbk_name=$(printf '\xbc\xe4.txt')  # 间.txt in GBK: no valid UTF-8
printf x > "$gbk_name"

# check_start NAME CAPTION TEXT ARGUMENT...: starts the program with the
# arguments and checks its caption and its text.
check_start() {
  local name=$1 caption=$2 text=$3 window
  shift 3
  "$binary" "$@" > "$work/fanjian.log" 2>&1 &
  pid=$!
  if ! window=$(window_of "$pid") || ! activate "$window"; then
    fail "$name: the window did not show, or did not become active"; cat "$work/fanjian.log"
  else
    check "$name: caption" "$caption" "$(window_name "$window")"
    check "$name: text" "$text" "$(copy_text)"
  fi
  kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null; pid=""
}

check_start "two files, one with a space" 2 $'a.txt\nb c.txt' a.txt "b c.txt"
check_start "full paths, Chinese, a folder with its /" 3 $'淺 ö.txt\nfolder\na.txt' "$work/淺 ö.txt" "$work/folder/" "$work/a.txt"
check_start "a GBK name is read as GBK" 1 "间.txt" "$gbk_name"
check_start "-- before a name that begins with -" 1 "-x.txt" -- -x.txt
check_start "Qt's own options are not files" 1 "a.txt" -platform xcb a.txt
check_start "after --, --help and --version are names; the root is /" 4 $'--help\n--version\n/\n--' \
  -- --help --version / --

finish
