#!/usr/bin/env bash
# fanjian.exe under Wine on a real X server with a window manager: caption,
# frame, always on top, Ctrl+T and Ctrl+Z through real keys on text pasted
# through the clipboard, the message boxes, a real drop from another
# program, and closing. Runs inside x11-session.sh.
# Environment: FANJIAN_WINE (runs a .exe), FANJIAN_WINEPREFIX, FANJIAN_WINDOW_EXE,
# FANJIAN_TEST_HELPER, FANJIAN_DRAG_SOURCE (the Qt drag source of the Linux build),
# FANJIAN_VERSION.
set -u
wine=${FANJIAN_WINE:?}
program=${FANJIAN_WINDOW_EXE:?}
helper=${FANJIAN_TEST_HELPER:?}
drag_source=${FANJIAN_DRAG_SOURCE:?}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  # A lasting server again for the next test, as on_display.sh leaves it.
  bash "$(dirname "$0")/wine-prefix.sh" restart "$FANJIAN_WINEPREFIX"
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"

# Wine's desktop process must serve this display (its clipboard and drops):
# the prefix's server starts again here, a lasting one.
bash "$(dirname "$0")/wine-prefix.sh" serve "$FANJIAN_WINEPREFIX" || exit 1

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
table() { for line in "$@"; do gbk "$line"; printf '\r\n'; done > "$work/bin/Big5_GB.txt"; }
mkdir "$work/bin"
cp "$program" "$work/bin/fanjian.exe"
. "$(dirname "$0")/../support/wine_path.sh"
shown_folder=$(windows_path "$work/bin/")

caption="拖放文件获得文件名 Ctrl+T 繁转简-sabolin"
window_name() { xprop -id "$1" -notype _NET_WM_NAME 2> /dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
window_state() { xprop -id "$1" _NET_WM_STATE 2> /dev/null; }
# The client windows from bottom to top.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# True when window $1 is stacked above window $2.
stacked_above() {
  local upper=$(($1)) lower=$(($2)) position=0 up=-1 low=-1
  for id in $(stacking); do
    [ $((id)) -eq "$upper" ] && up=$position
    [ $((id)) -eq "$lower" ] && low=$position
    position=$((position + 1))
  done
  [ "$up" -ge 0 ] && [ "$low" -ge 0 ] && [ "$up" -gt "$low" ]
}
geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { gsub(/ /, "", $2); printf "%s ", $2 }'; }
wait_for() {  # wait_for SECONDS COMMAND...: until COMMAND succeeds
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The clipboard as Windows programs see it (CR LF as LF), through the helper.
windows_clipboard() { $wine "$helper" clipboard 2> /dev/null; }
windows_clipboard_is() { [ "$(windows_clipboard)" = "$(printf '%s' "$1")" ]; }
windows_clipboard_is_not() { ! windows_clipboard_is "$1"; }
# The foreground window's caption and the class of its control with the
# keyboard focus, as Windows programs see them.
focus() { $wine "$helper" focus 2> /dev/null | tr -d '\r'; }
# Activates WINDOW, the program's main window, and waits until Wine has
# given its text box the keyboard focus (10 s at most): X's active window
# comes first, and keys sent before Wine's focus follows go elsewhere.
focus_on() {
  local expected
  activate "$1"
  expected="$(window_name "$1")|Edit"
  wait_for 10 sh -c '[ "$($0 "$1" focus 2> /dev/null | tr -d "\r")" = "$2" ]' "$wine" "$helper" "$expected" ||
    echo "focus_on: the focus is on '$(focus)', not on '$expected'" >&2
}
# The text of the control with the keyboard focus, asked of its program.
box_text() { $wine "$helper" text 2> /dev/null; }
box_text_is() { [ "$(box_text)" = "$(printf '%s' "$1")" ]; }
# The text box's whole text, through Ctrl+A and Ctrl+C, read from the
# clipboard as Windows programs see it: a marker put there first tells when
# the copy has come (20 s at most).
copy_text() {
  local marker="(marker $RANDOM)"
  $wine "$helper" set-clipboard "$marker"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  if ! wait_for 20 windows_clipboard_is_not "$marker"; then
    echo "copy_text: no copy came within 20 s; the focus is on '$(focus)'" >&2
    return 1
  fi
  windows_clipboard
}
# Pastes TEXT copied in an X program (xclip), once Wine shows it to Windows
# programs (20 s at most), and waits until the text box holds it.
set_clipboard() { printf '%s' "$1" | xclip -i -selection clipboard > /dev/null 2>&1; }
paste_text() {
  set_clipboard "$1"
  if ! wait_for 20 windows_clipboard_is "$1"; then
    echo "paste_text: Windows programs still see '$(windows_clipboard)' on the clipboard after 20 s" >&2
    return 1
  fi
  xdotool key --clearmodifiers ctrl+a ctrl+v
  wait_for 20 box_text_is "$1" || echo "paste_text: the text box holds '$(box_text)' after 20 s" >&2
}

# The program's message box as the Windows helper reads it:
# "caption|text|icon or no icon|owner's caption"; its X window.
box_info=""
wait_for_box() {
  box_info=""
  for _ in $(seq 60); do
    box_info=$($wine "$helper" box fanjian 2> /dev/null | tr -d '\r')
    [ -n "$box_info" ] && break
    sleep 0.2
  done
  box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^fanjian$' 2> /dev/null | head -1)
}
box_gone() { [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name '^fanjian$' 2> /dev/null)" ]; }

# ---- start
$wine "$work/bin/fanjian.exe" > "$work/fanjian.log" 2>&1 &
pid=$!
pids+=("$pid")
main_window() { xdotool search --all --onlyvisible --pid "$pid" --class fanjian.exe 2> /dev/null | while read -r id; do
  [ "$(window_name "$id")" != fanjian ] && echo "$id"; done | head -1; }
window=""
for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && break; sleep 0.1; done
if [ -z "$window" ]; then
  check "the window shows" "shown" "not shown"; cat "$work/fanjian.log"; finish; exit
fi
wait_for 10 sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"

check "caption" "$caption" "$(window_name "$window")"
check "outer frame: x y width height" "511 137 448 261 " "$(geometry "$window")"
case "$(window_state "$window")" in *_NET_WM_STATE_ABOVE*) check "always on top" ok ok ;;
  *) check "always on top" _NET_WM_STATE_ABOVE "$(window_state "$window")" ;; esac

# Another program's ordinary window, activated over it: the window stays above.
mkdir "$work/files" "$work/files/folder"
printf 'x' > "$work/files/a.txt"; printf 'x' > "$work/files/淺 ö.txt"
# A path far longer than 254 bytes: its name is listed whole all the same.
deep=$work/files/$(printf 'd%.0s' $(seq 100))/$(printf 'e%.0s' $(seq 100))/$(printf 'f%.0s' $(seq 100))
mkdir -p "$deep"; printf 'x' > "$deep/深.txt"
"$drag_source" --title "other program" --geometry 40,460,320,240 \
  "$work/files/a.txt" "$work/files/淺 ö.txt" "$work/files/folder" "$deep/深.txt" > "$work/drag.log" 2>&1 &
pids+=("$!")
other=$(window_of "$!")
activate "$other"
wm_round_trip
stacked_above "$window" "$other" && check "above an activated window" ok ok || check "above an activated window" above below

focus_on "$window"

# Ctrl+T through real keys on pasted text; ö and an emoji are kept.
table '乾=干' '乾隆=乾隆' '間=间' '們=们'
paste_text $'乾隆年間\n他們很乾。ö😀'
check "pasted" $'乾隆年間\n他們很乾。ö😀' "$(copy_text)"
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T" $'乾隆年间\n他们很干。ö😀' "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "Ctrl+Z after Ctrl+T" $'乾隆年間\n他們很乾。ö😀' "$(copy_text)"
# Exact modifiers: Ctrl+Shift+T and Ctrl+Alt+T are no Ctrl+T.
xdotool key --clearmodifiers ctrl+shift+t ctrl+alt+t
check "Ctrl+Shift+T, Ctrl+Alt+T convert nothing" $'乾隆年間\n他們很乾。ö😀' "$(copy_text)"

# Ctrl+Z right after n Ctrl+T gives back each earlier text in turn, down to
# the original; typing or a drop ends that chain, and Ctrl+Z is then the
# text box's own (after typing: it takes the typing back).
table '乾清宮=乾清宫' '乾=干'
paste_text '乾清宮'
xdotool key --clearmodifiers ctrl+t
check "undo chain: first Ctrl+T" "乾清宫" "$(copy_text)"
xdotool key --clearmodifiers ctrl+t
check "undo chain: second Ctrl+T" "干清宫" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "undo chain: first Ctrl+Z" "乾清宫" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "undo chain: second Ctrl+Z, the original" "乾清宮" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "undo chain: a third Ctrl+Z changes nothing" "乾清宮" "$(copy_text)"
xdotool key --clearmodifiers ctrl+t ctrl+z ctrl+t ctrl+t
check "undo chain: Ctrl+T after Ctrl+Z goes on" "干清宫" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z ctrl+z
check "undo chain: back to the original again" "乾清宮" "$(copy_text)"
xdotool key --clearmodifiers ctrl+t ctrl+t End y
check "undo chain: typed after two Ctrl+T" "干清宫y" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "undo chain: after typing, Ctrl+Z takes the typing back" "干清宫" "$(copy_text)"
xdotool key --clearmodifiers ctrl+z
check "undo chain: and then gives it again (the box's one step)" "干清宫y" "$(copy_text)"
# The caret goes to the start with each text, as a new text puts it.
paste_text '乾清宮ab'
xdotool key --clearmodifiers End ctrl+t x
check "Ctrl+T puts the caret at the start" "x乾清宫ab" "$(copy_text)"
paste_text '乾清宫ab'
xdotool key --clearmodifiers End ctrl+t ctrl+z x
check "so does Ctrl+Z" "x乾清宫ab" "$(copy_text)"

# The table is read anew at each Ctrl+T.
paste_text '乾坤'
table '乾=干'
xdotool key --clearmodifiers ctrl+t
check "first table" "干坤" "$(copy_text)"
table '乾=干' '坤=K'
xdotool key --clearmodifiers ctrl+t
check "the edited table" "干K" "$(copy_text)"
# A table dated ahead of the clock (unpacked in another time zone) is read at once.
paste_text '乾坤'
table '乾=干' '坤=F'
touch -d '+1 hour' "$work/bin/Big5_GB.txt"
xdotool key --clearmodifiers ctrl+t
check "a table dated an hour ahead" "干F" "$(copy_text)"

# Every key-down counts, auto-repeat included: held for a second, Ctrl+T
# doubles the text many times over.
table '乾=乾乾'
paste_text '乾'
# (The key is held for 1.2 s: the time held is what the case is about.)
xdotool keydown ctrl keydown t sleep 1.2 keyup t keyup ctrl
repeated=$(copy_text | wc -c)  # 3 bytes a character: one key-down gives 6
[ "$repeated" -ge 24 ] && check "Ctrl+T held repeats" ok ok || check "Ctrl+T held repeats: bytes" "24 or more" "$repeated"
echo "Ctrl+T held for 1.2 s: $((repeated / 3)) characters"

# No length limit: the EDIT control's own would stop a paste at 32,767.
long_text=$(for _ in $(seq 1000); do printf '%099d\n' 0; done)
paste_text "$long_text"
check "a paste of 100,000 characters" "$(printf '%s' "$long_text" | wc -c)" "$(copy_text | wc -c)"

# Tab is never typed: the text box keeps the focus.
paste_text 'ab'
xdotool key --clearmodifiers End Tab shift+Tab c
check "Tab moves no text" "abc" "$(copy_text)"

# No table: the message box, above the window; the text stays; the next
# Ctrl+T after the box works.
rm "$work/bin/Big5_GB.txt"
paste_text '乾'
xdotool key --clearmodifiers ctrl+t
wait_for_box
check "missing-table box: caption, text, no icon, owner" "fanjian|${shown_folder}Big5_GB.txt 文件不存在！|no icon|$caption" \
  "$box_info"
stacked_above "$box" "$window" && check "missing-table box above the window" ok ok ||
  check "missing-table box above the window" above "$(stacking)"
activate "$box"
xdotool key --clearmodifiers Return
wait_for 10 box_gone
focus_on "$window"
check "text kept without a table" "乾" "$(copy_text)"
case "$(window_state "$window")" in *_NET_WM_STATE_ABOVE*) check "on top after the box" ok ok ;;
  *) check "on top after the box" _NET_WM_STATE_ABOVE "$(window_state "$window")" ;; esac

# A table that another program holds without sharing: the error box with the
# system's reason, above the window; the text stays; once it is let go,
# Ctrl+T works. The reason is Chinese here and ends in 。, after which the box
# adds no '.' of its own.
table '乾=干'
mkfifo "$work/hold"
$wine "$helper" lock "$work/bin/Big5_GB.txt" < "$work/hold" > "$work/locked" 2>&1 &
holder=$!
pids+=("$holder")
exec 3> "$work/hold"
wait_for 20 grep -q locked "$work/locked"
focus_on "$window"
xdotool key --clearmodifiers ctrl+t
wait_for_box
reason=$($wine "$helper" error 32)
check "the system's reason ends in 。" 。 "${reason: -1}"
check "error box: caption, text without a '.' after 。, error icon, owner" \
  "fanjian|Cannot open file \"${shown_folder}Big5_GB.txt\". ${reason}|icon|$caption" "$box_info"
stacked_above "$box" "$window" && check "error box above the window" ok ok ||
  check "error box above the window" above "$(stacking)"
# While the box is open, the keys go to it and the window's shortcuts do
# not run: no second box comes. The program reads its keys in order, so once
# Return has closed the box, Ctrl+T and Ctrl+A before it have been handled:
# a box that Ctrl+T opened would be open now.
activate "$box"
xdotool key --clearmodifiers ctrl+t ctrl+a
xdotool key --clearmodifiers Return
wait_for 10 box_gone
check "no shortcut while the box was open" "" "$($wine "$helper" box fanjian 2> /dev/null)"
exec 3>&-
wait "$holder" 2> /dev/null
focus_on "$window"
check "text kept after the error" "乾" "$(copy_text)"
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T after the error" "干" "$(copy_text)"

# Drags from the middle of window SOURCE onto the middle of the window under
# test, in steps with pauses: without the moves between, XDND does not start.
# The pauses are a user's hand: the XDND exchange between the two programs
# shows nothing outside them to wait on.
drag_onto_window() {
  local ox oy ow oh wx wy ww wh from_x from_y to_x to_y step moves
  read -r ox oy ow oh < <(geometry "$1")
  read -r wx wy ww wh < <(geometry "$window")
  from_x=$((ox + ow / 2)) from_y=$((oy + oh / 2)) to_x=$((wx + ww / 2)) to_y=$((wy + wh / 2))
  moves=(mousemove --sync "$from_x" "$from_y" sleep 0.3 mousedown 1 sleep 0.3)
  for step in 1 2 3 4 5; do
    moves+=(mousemove $((from_x + (to_x - from_x) * step / 5)) $((from_y + (to_y - from_y) * step / 5)) sleep 0.3)
  done
  moves+=(mousemove $((to_x + 3)) $((to_y + 3)) sleep 0.3 mouseup 1)
  xdotool "${moves[@]}"
}

# A real drop from another program: four items, one named in Chinese with
# a space and ö, one a folder, one at the end of a long path. A Ctrl+T just
# before it, whose text a Ctrl+Z after the drop must not bring back.
paste_text '乾'
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T before the drop" "干" "$(copy_text)"
drag_onto_window "$other"
wait_for 10 sh -c "[ \"\$(xprop -id $window -notype _NET_WM_NAME | sed -n 's/^[^\"]*\"\\(.*\\)\"\$/\\1/p')\" = 4 ]"
check "drop: the count in the caption" "4" "$(window_name "$window")"
focus_on "$window"
xdotool key --clearmodifiers x
check "drop: the names, the caret after the last" $'a.txt\n淺 ö.txt\nfolder\n深.txt\nx' "$(copy_text)"
# The drop ended the chain of the Ctrl+T before it: Ctrl+Z is the text
# box's own, which takes the typing back and never the text before the drop.
xdotool key --clearmodifiers End ctrl+z
# (The shell drops the listing's final line break.)
check "drop: Ctrl+Z after it is the text box's own" $'a.txt\n淺 ö.txt\nfolder\n深.txt' "$(copy_text)"

# Closing with the window manager ends the program with status 0.
wmctrl -i -c "$window"
wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"
wait "$pid"
check "closing: exit status" 0 "$?"

# A drop of 30,000 files on a window of its own: the program goes on (a
# failed GetMessage used to end it) and, where Wine hands the drop over,
# lists every name. This Wine may not: it then stops giving the window X
# input, so nothing else is asked of this window.
$wine "$work/bin/fanjian.exe" > "$work/fanjian-many.log" 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && break; sleep 0.1; done
mkdir "$work/many"
(cd "$work/many" && seq -f '%05g.txt' 30000 | xargs touch)
seq -f "$work/many/%05g.txt" 30000 > "$work/many.list"
"$drag_source" --title "many files" --geometry 600,460,320,240 --files-from "$work/many.list" > "$work/drag-many.log" 2>&1 &
pids+=("$!")
many=$(window_of "$!")
drag_onto_window "$many"
wait_for 60 grep -q "drag ended" "$work/drag-many.log"
caption_is() { [ "$(window_name "$window")" = "$1" ]; }
wait_for 20 caption_is 30000
# That the program goes on is that it has not ended a while after the drop,
# as a failed GetMessage would end it at once: there is no event to wait on.
sleep 5
check "drop of 30,000 files: the program goes on" yes "$(kill -0 "$pid" 2> /dev/null && echo yes)"
if caption_is 30000; then
  focus_on "$window"
  listed=$(copy_text)
  check "drop of 30,000 files: every name listed" "30000 00001.txt 30000.txt" \
    "$(printf '%s\n' "$listed" | grep -c '\.txt$') $(printf '%s\n' "$listed" | head -1) $(printf '%s\n' "$listed" | grep '\.txt$' | tail -1)"
else
  echo "drop of 30,000 files: Wine did not hand the drop over ($(cat "$work/drag-many.log"))"
fi
# Wine may leave that window without X input: it ends here, so that nothing
# of it (such as Wine's own crash dialog) meets the cases after it.
kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null

# Files named on the command line (Send To, a drop on the program's icon)
# are listed as a drop of them.
$wine "$work/bin/fanjian.exe" "$work/files/a.txt" "$(windows_path "$work/files/淺 ö.txt")" "$work/files/folder" \
  > "$work/fanjian.log" 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && [ "$(window_name "$window")" = 3 ] && break; sleep 0.1; done
check "command-line files: the count in the caption" "3" "$(window_name "$window")"
focus_on "$window"
check "command-line files: the names" $'a.txt\n淺 ö.txt\nfolder' "$(copy_text)"
wmctrl -i -c "$window"
wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"

# At 144 pixels per inch (Windows' 150 %), the outer size scales with them,
# 448 x 261 to 672 x 392, and the place stays 511, 137.
desktop_key='HKCU\Control Panel\Desktop'
$wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 144 /f > /dev/null 2>&1
$wine "$work/bin/fanjian.exe" > "$work/fanjian.log" 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && break; sleep 0.1; done
$wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 96 /f > /dev/null 2>&1
check "at 144 pixels per inch: x y width height" "511 137 672 392 " "$(geometry "$window")"
wmctrl -i -c "$window"
wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"

# The command line's words as both windows read them: after --, every word
# names a file; a drive is listed as itself.
start_listing() {  # start_listing NAME CAPTION TEXT WORD...
  local name=$1 count=$2 text=$3
  shift 3
  $wine "$work/bin/fanjian.exe" "$@" > "$work/fanjian.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  window=""
  for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && [ "$(window_name "$window")" = "$count" ] && break; sleep 0.1; done
  check "$name: the count in the caption" "$count" "$(window_name "$window")"
  focus_on "$window"
  check "$name: the names" "$text" "$(copy_text)"
  wmctrl -i -c "$window"
  wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"
}
start_listing "-- before names that begin with -" 2 $'-a.txt\nb.txt' -- -a.txt b.txt
# (/? is then a path, the file ? in the root.)
start_listing "-- before --help, --version and /?" 3 $'--help\n--version\n?' -- --help --version '/?'
start_listing "a drive root and a folder" 3 $'C:\\\ntmp\nZ:\\' 'C:\' 'Z:\tmp' 'Z:\'

# /?, --help and --version: a message box instead of the window (the
# program has no console), which Enter closes; the program then ends with
# status 0.
answer_box() {  # answer_box NAME FIRST LAST WORD...: the box's first and last lines as the helper reads them
  local name=$1 first=$2 last=$3
  shift 3
  $wine "$work/bin/fanjian.exe" "$@" > "$work/fanjian.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for_box
  check "$name: the box (caption|text|icon|owner), first and last lines" "$first ... $last" \
    "$(head -1 <<< "$box_info") ... $(tail -1 <<< "$box_info")"
  check "$name: no window" "" "$(main_window)"
  activate "$box"
  xdotool key --clearmodifiers Return
  wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"
  wait "$pid"
  check "$name: exit status" 0 "$?"
}
help_first="fanjian|Usage: fanjian.exe [FILE...]"
help_last=$'--version\tshow the version|no icon|(no owner)'
answer_box "/?" "$help_first" "$help_last" '/?'
answer_box "--help after a file" "$help_first" "$help_last" a.txt --help
version_box="fanjian|fanjian ${FANJIAN_VERSION:?}|no icon|(no owner)"
answer_box "--version" "$version_box" "$version_box" --version

# Started from inside a zip that Explorer opened without extracting it (a
# copy in the temporary folder, no table beside it): the missing-table box
# says to extract all files first, on a line after its own text.
temp_folder=$($wine cmd /c echo %TEMP% 2> /dev/null | tr -d '\r')
zipped=$(windows_path -u "$temp_folder")/Temp1_fanjian-windows-x64.zip/fanjian-windows-x64
mkdir -p "$zipped"
cp "$program" "$zipped/fanjian.exe"
zipped_shown=$(windows_path "$zipped/")
$wine "$zipped/fanjian.exe" > "$work/zipped.log" 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 300); do window=$(main_window); [ -n "$window" ] && break; sleep 0.1; done
focus_on "$window"
paste_text '乾'
xdotool key --clearmodifiers ctrl+t
wait_for_box
check "inside the temporary folder: extract first" \
  "fanjian|${zipped_shown}Big5_GB.txt 文件不存在！"$'\n'"请先解压全部文件，再运行解压出的 fanjian.exe。Extract all files first.|no icon|$caption" \
  "$box_info"
activate "$box"
xdotool key --clearmodifiers Return
wait_for 10 box_gone
wmctrl -i -c "$window"
wait_for 20 sh -c "! kill -0 $pid 2> /dev/null"
rm -rf "$(dirname "$zipped")"

finish
