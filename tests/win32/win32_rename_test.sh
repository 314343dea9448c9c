#!/usr/bin/env bash
# Ctrl+R and the text box's context menu of fanjian.exe under Wine on a real
# X server: files with traditional names dropped from another program,
# Ctrl+T, Ctrl+R and OK rename them on disk; Cancel renames nothing; a line
# too few, a name that is taken and a file that another program holds each
# give their message; the menu, opened with a right click or from the
# keyboard, runs the same commands, and its Undo after a Ctrl+T gives the
# text back as Ctrl+Z does. The menu's last entry converts the dropped
# files' contents (a folder's files too) after asking: Escape converts
# nothing, OK converts them on disk and reports the counts and the file
# refused with its reason. Runs inside x11-session.sh.
# Environment: FANJIAN_WINE, FANJIAN_WINEPREFIX, FANJIAN_WINDOW_EXE,
# FANJIAN_TEST_HELPER, FANJIAN_DRAG_SOURCE; FANJIAN_SCREENSHOTS, a folder for
# pictures of the menu and the boxes (none without it).
set -u
wine=${FANJIAN_WINE:?}
program=${FANJIAN_WINDOW_EXE:?}
helper=${FANJIAN_TEST_HELPER:?}
drag_source=${FANJIAN_DRAG_SOURCE:?}
shots=${FANJIAN_SCREENSHOTS:-}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  WINEPREFIX=$FANJIAN_WINEPREFIX /usr/lib/wine/wineserver -k 2> /dev/null
  WINEPREFIX=$FANJIAN_WINEPREFIX /usr/lib/wine/wineserver -w 2> /dev/null
  bash "$(dirname "$0")/wine-prefix.sh" restart "$FANJIAN_WINEPREFIX"
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"

# Wine's desktop process must serve this display: the prefix's server starts again here.
WINEPREFIX=$FANJIAN_WINEPREFIX /usr/lib/wine/wineserver -k 2> /dev/null
WINEPREFIX=$FANJIAN_WINEPREFIX /usr/lib/wine/wineserver -w 2> /dev/null

mkdir "$work/bin" "$work/files"
cp "$program" "$work/bin/fanjian.exe"
printf '們=们\r\n間=间\r\n' | iconv -f UTF-8 -t GBK > "$work/bin/Big5_GB.txt"
printf 1 > "$work/files/他們.txt"; printf 2 > "$work/files/時間.txt"; printf x > "$work/files/taken.txt"

# wait_until SECONDS COMMAND...: until COMMAND succeeds, 10 tries a second.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
window_name() { xprop -id "$1" -notype _NET_WM_NAME 2> /dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
caption_is() { [ "$(window_name "$window")" = "$1" ]; }
names() { (cd "$1" && ls | LC_ALL=C sort | tr '\n' ' '); }
geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%d ", $2 }'; }

windows_clipboard() { $wine "$helper" clipboard 2> /dev/null; }
windows_clipboard_is() { [ "$(windows_clipboard)" = "$(printf '%s' "$1")" ]; }
windows_clipboard_is_not() { ! windows_clipboard_is "$1"; }
# The text box's whole text, through Ctrl+A and Ctrl+C, as Windows programs
# see the clipboard; a marker put there first tells when the copy has come.
copy_text() {
  local marker="(marker $RANDOM)"
  $wine "$helper" set-clipboard "$marker"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  wait_until 10 windows_clipboard_is_not "$marker"
  windows_clipboard
}
# Pastes TEXT copied in an X program once Windows programs see it, and
# waits until the box holds it.
text_is() { [ "$(copy_text)" = "$(printf '%s' "$1")" ]; }
paste_text() {
  printf '%s' "$1" | xclip -i -selection clipboard > /dev/null 2>&1
  wait_until 10 windows_clipboard_is "$1"
  xdotool key --clearmodifiers ctrl+a ctrl+v
  wait_until 10 text_is "$1"
}

# The box of CAPTION as the helper reads it: "caption|text|icon|owner's caption".
box_info=""
box_of() { box_info=$($wine "$helper" box "$1" 2> /dev/null | tr -d '\r'); [ -n "$box_info" ]; }
wait_for_box() { box_info=""; wait_until 20 box_of "$1"; }
box_window() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2> /dev/null | head -1; }
box_gone() { [ -z "$(box_window "$1")" ]; }
answer_box() {  # answer_box CAPTION KEY
  activate "$(box_window "$1")"
  xdotool key --clearmodifiers "$2"
  wait_until 10 box_gone "$1"
  activate "$window"
}
# The open popup menu's frame ("x y width height"), through the helper.
menu_frame=""
menu_open() { menu_frame=$($wine "$helper" menu 2> /dev/null | tr -d '\r'); [ -n "$menu_frame" ]; }
menu_closed() { ! menu_open; }
right_click_text_box() {
  local wx wy ww wh
  read -r wx wy ww wh < <(geometry "$window")
  xdotool mousemove --sync $((wx + 60)) $((wy + 40)) click 3
  wait_until 10 menu_open
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; }

$wine "$work/bin/fanjian.exe" > "$work/fanjian.log" 2>&1 &
pid=$!
pids+=("$pid")
main_window() { xdotool search --all --onlyvisible --pid "$pid" --class fanjian.exe 2> /dev/null | while read -r id; do
  [ "$(window_name "$id")" != fanjian ] && echo "$id"; done | head -1; }
has_main_window() { window=$(main_window); [ -n "$window" ]; }
window=""
if ! wait_until 30 has_main_window; then
  check "the window shows" shown "not shown: $(cat "$work/fanjian.log")"
  finish
  exit
fi
activate "$window"

# Drags the files from the middle of a drag source's window onto the middle
# of the window, in steps with pauses: without the moves between, XDND does
# not start.
drag_files() {
  "$drag_source" --title "drag source" --geometry 40,460,320,240 "$@" > "$work/drag.log" 2>&1 &
  local source_pid=$! source ox oy ow oh wx wy ww wh
  pids+=("$source_pid")
  source=$(window_of "$source_pid")
  read -r ox oy ow oh < <(geometry "$source")
  read -r wx wy ww wh < <(geometry "$window")
  local from_x=$((ox + ow / 2)) from_y=$((oy + oh / 2)) to_x=$((wx + ww / 2)) to_y=$((wy + wh / 2))
  local moves=(mousemove --sync "$from_x" "$from_y" sleep 0.3 mousedown 1 sleep 0.3)
  for step in 1 2 3 4 5; do
    moves+=(mousemove $((from_x + (to_x - from_x) * step / 5)) $((from_y + (to_y - from_y) * step / 5)) sleep 0.3)
  done
  moves+=(mousemove $((to_x + 3)) $((to_y + 3)) sleep 0.3 mouseup 1)
  xdotool "${moves[@]}"
  wait_until 10 grep -q "drag ended" "$work/drag.log"
  kill "$source_pid" 2> /dev/null
  activate "$window"
}

# ---- a drop, Ctrl+T, Ctrl+R, OK
drag_files "$work/files/他們.txt" "$work/files/時間.txt"
wait_until 10 caption_is 2
check "the drop: caption" 2 "$(window_name "$window")"
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T on the names" $'他们.txt\n時间.txt' "$(copy_text)"
xdotool key --clearmodifiers ctrl+r
wait_for_box 重命名
check "Ctrl+R asks first: caption, text, icon, owner" \
  $'重命名|将 2 项改名：\n他們.txt → 他们.txt\n時間.txt → 時间.txt|no icon|2' "$box_info"
check "nothing renamed while it asks" "taken.txt 他們.txt 時間.txt " "$(names "$work/files")"
shot confirmation-win32
answer_box 重命名 Return
check "OK (Return) renames them on disk" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"
check "the content stays" 1 "$(cat "$work/files/他们.txt")"
check "the caption keeps the count" 2 "$(window_name "$window")"

# ---- Cancel, a line too few, a name that is taken
paste_text $'a.txt\nb.txt'
xdotool key --clearmodifiers ctrl+r
wait_for_box 重命名
check "the second Ctrl+R starts from the new names" \
  $'重命名|将 2 项改名：\n他们.txt → a.txt\n時间.txt → b.txt|no icon|2' "$box_info"
answer_box 重命名 Escape
check "Escape cancels: nothing renamed" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"
paste_text 'a.txt'
xdotool key --clearmodifiers ctrl+r
wait_for_box fanjian
check "a line too few" "fanjian|框中有 1 行，拖放的是 2 项：行数须与项数相同。没有改名。|no icon|2" "$box_info"
answer_box fanjian Return
paste_text $'a.txt\ntaken.txt'
xdotool key --clearmodifiers ctrl+r
wait_for_box fanjian
check "a name that is taken" "fanjian|第 2 行的“taken.txt”已经存在。没有改名。|no icon|2" "$box_info"
answer_box fanjian Return
check "no refusal renamed anything" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"

# ---- a file that another program holds without sharing its deletion: the
# other rename is made, and the message lists the held one with the reason
mkfifo "$work/hold"
$wine "$helper" lock "$work/files/時间.txt" < "$work/hold" > "$work/locked" 2>&1 &
holder=$!
pids+=("$holder")
exec 3> "$work/hold"
wait_until 20 grep -q locked "$work/locked"
activate "$window"
paste_text $'a.txt\nb.txt'
xdotool key --clearmodifiers ctrl+r
wait_for_box 重命名
answer_box 重命名 Return
wait_for_box fanjian
reason=$($wine "$helper" error 32)
check "a held file: the message" "fanjian|1 项已改名，1 项没能改名："$'\n'"時间.txt → b.txt：${reason}|no icon|2" "$box_info"
shot failure-win32
answer_box fanjian Return
exec 3>&-
wait "$holder" 2> /dev/null
check "a held file: the other renamed" "a.txt taken.txt 時间.txt " "$(names "$work/files")"

# ---- the menu: a right click opens it; its rename (the entry before the
# last) runs Ctrl+R's command; its Undo after a Ctrl+T is Ctrl+Z's; from the
# keyboard it opens too
paste_text $'a.txt\nb.txt'
right_click_text_box
check "a right click opens the menu" yes "$([ -n "$menu_frame" ] && echo yes)"
shot menu-win32
xdotool key --clearmodifiers Up Up Return
wait_for_box 重命名
check "the menu's rename asks for the rename" \
  $'重命名|将 1 项改名：\n時间.txt → b.txt|no icon|2' "$box_info"
answer_box 重命名 Return
check "the menu's rename renames" "a.txt b.txt taken.txt " "$(names "$work/files")"

paste_text '們們'
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T before the menu's Undo" "们们" "$(copy_text)"
right_click_text_box
shot menu-after-ctrl-t-win32
xdotool key --clearmodifiers u
wait_until 10 menu_closed
check "the menu's Undo after Ctrl+T gives the text back" "們們" "$(copy_text)"

activate "$window"
xdotool key --clearmodifiers End shift+F10
check "Shift+F10 opens the menu" yes "$(wait_until 10 menu_open && echo yes)"
xdotool key --clearmodifiers Up Up Up Return
wait_until 10 menu_closed
check "the menu's 繁转简 (from the keyboard)" "们们" "$(copy_text)"
xdotool key --clearmodifiers Menu
check "the menu key opens the menu" yes "$(wait_until 10 menu_open && echo yes)"
xdotool key --clearmodifiers Escape
wait_until 10 menu_closed

# ---- the menu's last entry converts the dropped files' contents: a click
# on it asks first; Escape converts nothing; OK converts them, the folder's
# too, and reports the file that is not UTF-8 as refused, with its reason
mkdir -p "$work/more/資料"
printf '他們\n' > "$work/more/資料/c.txt"; printf '時間' > "$work/more/d.txt"
printf '\313\373\202\203' > "$work/more/gbk.txt"  # 他們 in GBK
click_last_entry() {
  right_click_text_box
  shot "$1"
  local mx my mw mh
  read -r mx my mw mh <<< "$menu_frame"
  xdotool mousemove --sync $((mx + mw / 2)) $((my + mh - 8)) sleep 0.2 click 1
}
contents() { echo "$(cat "$work/more/資料/c.txt") $(cat "$work/more/d.txt")"; }
drag_files "$work/more/資料" "$work/more/d.txt" "$work/more/gbk.txt"
wait_until 10 caption_is 3
listed=$(copy_text)
click_last_entry menu-contents-win32
wait_for_box 文件内容繁转简
check "a click on the menu's last entry asks first" \
  "文件内容繁转简|将 3 个文件的内容繁转简：就地改写，各自保持原来的编码。|no icon|3" "$box_info"
shot contents-question-win32
answer_box 文件内容繁转简 Escape
check "Escape converts nothing" "他們 時間" "$(contents)"
click_last_entry menu-contents-again-win32
wait_for_box 文件内容繁转简
answer_box 文件内容繁转简 Return
wait_for_box fanjian
shot contents-report-win32
# The reason's path is Wine's for the file, its hint the encodings Wine has.
report=$(printf '%s\n' "$box_info" | sed -E 's/^.*[\\/](gbk\.txt: not UTF-8 at byte 1) \(.*\)(\|no icon\|3)$/\1\2/')
check "the report: the counts, then the file refused with its reason" \
  "fanjian|已转换 2 个文件，0 个没有变化，1 个被拒绝。"$'\n'"没有转换："$'\n'"gbk.txt: not UTF-8 at byte 1|no icon|3" "$report"
answer_box fanjian Return
check "OK converts the files on disk, the folder's too" "他们 時间" "$(contents)"
check "the refused file is left as it was" "$(printf '\313\373\202\203' | od -An -tx1)" "$(od -An -tx1 "$work/more/gbk.txt")"
check "the box's text stays" "$listed" "$(copy_text)"

finish
