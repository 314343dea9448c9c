#!/usr/bin/env bash
# What the program does before and instead of opening its window: --help and
# --version print and exit 0 without a display; without a display it says so
# in one line and exits 1, never with Qt's abort.
# Usage: startup_test.sh FANJIAN VERSION
set -u
. "$(dirname "$0")/../support/shell_check.sh"
binary=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect NAME STATUS STDOUT STDERR COMMAND...: runs COMMAND and compares its
# exit status and its whole output on each stream.
expect() {
  local name=$1 status=$2 out=$3 err=$4 got
  shift 4
  "$@" > "$work/out" 2> "$work/err" < /dev/null
  got=$?
  if [ "$got" -ne "$status" ]; then
    fail "$name: exit status $got, not $status"
  elif [ "$(cat "$work/out")" != "$out" ]; then
    fail "$name: standard output is '$(cat "$work/out")'"
  elif [ "$(cat "$work/err")" != "$err" ]; then
    fail "$name: standard error is '$(cat "$work/err")'"
  else
    pass "$name"
  fi
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
# As GNU programs give it: the version, the licence's copyright line, the licence.
copyright=$(grep -m 1 '^Copyright ' "$(dirname "$0")/../../LICENSE")
expect "--version without a display" 0 "fanjian $version
$copyright
License MIT: <https://opensource.org/license/mit>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law." "" "${no_display[@]}" "$binary" --version
"${no_display[@]}" "$binary" --help > "$work/help" 2>&1
status=$?
{ [ "$status" -eq 0 ] && head -1 "$work/help" | grep -qx 'Usage: fanjian \[Qt options\] \[FILE\.\.\.\]' &&
  grep -q -- '--version' "$work/help"; } && pass "--help without a display" ||
  fail "--help: status $status: $(cat "$work/help")"
# The table's search order, as fanjian-convert --help gives it.
order='*Ctrl+T converts*table Big5_GB.txt (below).*The table is the first Big5_GB.txt found in: the folder of this*program; $XDG_CONFIG_HOME/fanjian (~/.config/fanjian);*$XDG_DATA_HOME/fanjian*share/fanjian beside its bin folder*$XDG_DATA_DIRS*/usr/local/share/fanjian, /usr/share/fanjian*'
help=$(cat "$work/help")
# shellcheck disable=SC2053
[[ $help == $order && $help != *"next to"* ]] && pass "--help gives the table's search order" ||
  fail "--help's table: $help"

expect "no display at all" 1 "" "fanjian: cannot open a display (DISPLAY is not set)" "${no_display[@]}" "$binary"

# An X server that is not there: no socket of that number exists.
unused=65000
while [ -e "/tmp/.X11-unix/X$unused" ]; do unused=$((unused + 1)); done
expect "an X server that is not there" 1 "" "fanjian: cannot open a display (could not connect to display :$unused)" \
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$unused" "$binary"
# The user's own choice of platform is kept, and fails the same way.
expect "QT_QPA_PLATFORM=xcb without DISPLAY" 1 "" "fanjian: cannot open a display (could not connect to display)" \
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$binary"
expect "-platform xcb without DISPLAY" 1 "" "fanjian: cannot open a display (could not connect to display)" \
  "${no_display[@]}" "$binary" -platform xcb

finish
