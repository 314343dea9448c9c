#!/usr/bin/env bash
# Ctrl+R and the text box's context menu in the real program: files with
# traditional names dropped from another program, Ctrl+T, Ctrl+R and OK
# rename them on disk; Cancel renames nothing; a line too few, a name that
# is taken and a file in a folder the user cannot write each give a message
# and rename nothing more (the boxes' texts are the window's own tests');
# the menu's entries run the same commands. Its last entry converts the
# dropped files' contents (a folder's files too) after asking: Escape
# converts nothing, OK converts them on disk, and a file in a folder the
# user cannot write is left as it was. The program runs as a
# throw-away user when the test runs as root, for whom no folder is closed.
# Runs inside x11-session.sh.
# Usage: rename_test.sh FANJIAN DRAG_SOURCE [SCREENSHOT_FOLDER]
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/x11-windows.sh"
binary=$(realpath "$1")
drag_source=$(realpath "$2")
shots=${3:-}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done; rm -rf "$work"' EXIT
chmod 755 "$work"

as_user=()
user_id=$(id -u)
if [ "$user_id" -eq 0 ]; then
  user_id=54321
  as_user=(setpriv --reuid="$user_id" --regid="$user_id" --clear-groups env HOME="$work/home")
fi
mkdir "$work/bin" "$work/home" "$work/files" "$work/closed"
cp "$binary" "$work/bin/fanjian"
printf '們=们\r\n間=间\r\n' | iconv -f UTF-8 -t GBK > "$work/bin/Big5_GB.txt"
printf 1 > "$work/files/他們.txt"; printf 2 > "$work/files/時間.txt"; printf x > "$work/files/taken.txt"
printf 3 > "$work/closed/鎖.txt"
printf '們' > "$work/closed/內容.txt"
mkdir -p "$work/more/資料"; printf '他們\n' > "$work/more/資料/c.txt"; printf '時間' > "$work/more/d.txt"
chown -R "$user_id" "$work/home" "$work/files" "$work/more"
chmod 555 "$work/closed"

window_name() { xprop -id "$1" -notype _NET_WM_NAME 2> /dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
names() { (cd "$1" && ls | LC_ALL=C sort | tr '\n' ' '); }
set_clipboard() { printf '%s' "$1" | xclip -i -selection clipboard > /dev/null 2>&1; }
# wait_until SECONDS COMMAND...: until COMMAND succeeds, 10 tries a second.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# The text box's text, through Ctrl+A, Ctrl+C and the X clipboard; a marker
# tells when the copy has come.
copy_text() {
  local marker="(marker $RANDOM)"
  set_clipboard "$marker"
  xdotool key --clearmodifiers ctrl+a ctrl+c
  wait_until 10 sh -c "[ \"\$(timeout 5 xclip -out -selection clipboard)\" != '$marker' ]"
  clipboard
}
paste_text() {
  set_clipboard "$1"
  xdotool key --clearmodifiers ctrl+a ctrl+v
  wait_until 10 sh -c "[ \"\$(timeout 5 xclip -out -selection clipboard)\" = \"\$1\" ]" _ "$1"
}
# The program's windows besides the main one: its boxes and menus.
other_window() { xdotool search --onlyvisible --pid "$pid" 2> /dev/null | grep -vx "$window" | head -1; }
has_other_window() { [ -n "$(other_window)" ]; }
no_other_window() { [ -z "$(other_window)" ]; }
# box_caption: the caption of the box that opens (Qt's boxes give their
# text to no other program: the window's own tests read it).
box=""
box_caption() {
  box=""
  wait_until 10 has_other_window || { echo "(no box)"; return; }
  box=$(other_window)
  activate "$box"
  window_name "$box"
}
answer_box() {  # answer_box KEY: the box closes at KEY
  xdotool key --clearmodifiers "$1"
  wait_until 10 no_other_window
  activate "$window"
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; }

# In Chinese, as the pictures show it: Qt's own entries come translated.
"${as_user[@]}" env LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE= "$work/bin/fanjian" > "$work/fanjian.log" 2>&1 &
pid=$!
pids+=("$pid")
if ! window=$(window_of "$pid") || ! activate "$window"; then
  check "the window shows" shown "not shown: $(cat "$work/fanjian.log")"
  finish
  exit
fi

# Drags from the middle of the source's window onto the text box, in steps
# with pauses: without the moves between, XDND does not start.
drag_files() {
  "$drag_source" --title "drag source" --geometry 40,460,320,240 "$@" > "$work/drag.log" 2>&1 &
  local source_pid=$! source
  pids+=("$source_pid")
  source=$(window_of "$source_pid")
  local ox oy ow oh wx wy ww wh
  read -r ox oy ow oh < <(xwininfo -id "$source" | awk -F: '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%d ", $2 }')
  read -r wx wy ww wh < <(xwininfo -id "$window" | awk -F: '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%d ", $2 }')
  local from_x=$((ox + ow / 2)) from_y=$((oy + oh / 2)) to_x=$((wx + ww / 2)) to_y=$((wy + wh / 2))
  local moves=(mousemove --sync "$from_x" "$from_y" sleep 0.3 mousedown 1 sleep 0.3)
  for step in 1 2 3 4 5; do
    moves+=(mousemove $((from_x + (to_x - from_x) * step / 5)) $((from_y + (to_y - from_y) * step / 5)) sleep 0.3)
  done
  moves+=(mousemove $((to_x + 3)) $((to_y + 3)) sleep 0.3 mouseup 1)
  # A window slowed down (the sanitizers' build under a full run) may not
  # have answered the drag's last position when the button comes up: the
  # source then says the drag ended with no action (0), and the hand drags
  # again, at most twice more, saying so.
  local attempt ended
  for attempt in 1 2 3; do
    xdotool "${moves[@]}"
    wait_until 10 sh -c '[ "$(grep -c "drag ended" "$1")" -ge "$2" ]' _ "$work/drag.log" "$attempt"
    ended=$(grep "drag ended" "$work/drag.log" | tail -n 1)
    [ "$ended" = "drag ended: 0" ] || break
    echo "the drop was not taken ($ended); dragging again" >&2
  done
  kill "$source_pid" 2> /dev/null
  activate "$window"
}
caption_is() { [ "$(window_name "$window")" = "$1" ]; }

# ---- a drop, Ctrl+T, Ctrl+R, OK
drag_files "$work/files/他們.txt" "$work/files/時間.txt"
wait_until 10 caption_is 2
check "the drop: caption" 2 "$(window_name "$window")"
xdotool key --clearmodifiers ctrl+t
check "Ctrl+T on the names" $'他们.txt\n時间.txt' "$(copy_text)"
xdotool key --clearmodifiers ctrl+r
check "Ctrl+R asks first" 重命名 "$(box_caption)"
check "nothing renamed while it asks" "taken.txt 他們.txt 時間.txt " "$(names "$work/files")"
shot confirmation-qt
answer_box Return
check "OK renames them on disk" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"
check "the content stays" 1 "$(cat "$work/files/他们.txt")"
check "the caption keeps the count" 2 "$(window_name "$window")"

# ---- Cancel, a line too few, a name that is taken
paste_text $'a.txt\nb.txt'
xdotool key --clearmodifiers ctrl+r
check "the second Ctrl+R starts from the new names" 重命名 "$(box_caption)"
answer_box Escape
check "Escape cancels: nothing renamed" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"
paste_text 'a.txt'
xdotool key --clearmodifiers ctrl+r
check "a line too few" fanjian "$(box_caption)"
answer_box Return
paste_text $'a.txt\ntaken.txt'
xdotool key --clearmodifiers ctrl+r
check "a name that is taken" fanjian "$(box_caption)"
answer_box Return
check "no refusal renamed anything" "taken.txt 他们.txt 時间.txt " "$(names "$work/files")"

# ---- the menu: a right click on the text box opens it; its rename (the
# entry before the last) runs Ctrl+R's command; from the keyboard (the menu
# key) Up Up Up takes 繁转简
menu_open() { has_other_window; }
geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%d ", $2 }'; }
paste_text $'a.txt\nb.txt'
read -r wx wy ww wh < <(geometry "$window")
xdotool mousemove --sync $((wx + 60)) $((wy + 40)) click 3
wait_until 10 menu_open
menu=$(other_window)
shot menu-qt
xdotool key --clearmodifiers Up Up Return
check "the menu's rename asks for the rename" 重命名 "$(box_caption)"
answer_box Return
check "the menu's rename renames them" "a.txt b.txt taken.txt " "$(names "$work/files")"
paste_text '們'
xdotool key --clearmodifiers Menu
wait_until 10 menu_open
xdotool key --clearmodifiers Up Up Up Return
wait_until 10 no_other_window
check "the menu's 繁转简 (from the keyboard)" "们" "$(copy_text)"

# ---- a file in a folder the user cannot write: the others still go
drag_files "$work/files/a.txt" "$work/closed/鎖.txt" "$work/files/b.txt"
wait_until 10 caption_is 3
paste_text $'一.txt\n锁.txt\n二.txt'
xdotool key --clearmodifiers ctrl+r
box_caption > /dev/null
asked=$box
xdotool key --clearmodifiers Return
box_went() { ! xwininfo -id "$asked" 2> /dev/null | grep -q IsViewable; }
wait_until 10 box_went
check "a failure: a message after the renames" fanjian "$(box_caption)"
shot failure-qt
answer_box Return
check "a failure: the others renamed" "taken.txt 一.txt 二.txt " "$(names "$work/files")"
check "a failure: the file stays" "內容.txt 鎖.txt " "$(names "$work/closed")"

# ---- the menu's last entry converts the dropped files' contents: a click
# on it asks first; Escape converts nothing; OK converts them and reports
click_last_entry() {
  local wx wy ww wh mx my mw mh
  read -r wx wy ww wh < <(geometry "$window")
  xdotool mousemove --sync $((wx + 60)) $((wy + 40)) click 3
  wait_until 10 menu_open
  menu=$(other_window)
  shot "$1"
  read -r mx my mw mh < <(geometry "$menu")
  xdotool mousemove --sync $((mx + mw / 2)) $((my + mh - 8)) sleep 0.2 click 1
}
drag_files "$work/more/資料" "$work/more/d.txt" "$work/closed/內容.txt"
wait_until 10 caption_is 3
listed=$(copy_text)
click_last_entry menu-contents-qt
check "a click on the menu's last entry asks first" 文件内容繁转简 "$(box_caption)"
shot contents-question-qt
answer_box Escape
check "Escape converts nothing" "他們 時間" "$(cat "$work/more/資料/c.txt") $(cat "$work/more/d.txt")"
click_last_entry menu-contents-again-qt
box_caption > /dev/null
asked=$box
xdotool key --clearmodifiers Return
wait_until 10 box_went
check "the report after the conversion" fanjian "$(box_caption)"
shot contents-report-qt
answer_box Return
check "OK converts the files on disk, the folder's too" "他们 時间" \
  "$(cat "$work/more/資料/c.txt") $(cat "$work/more/d.txt")"
check "the file in the closed folder is left as it was" 們 "$(cat "$work/closed/內容.txt")"
check "the box's text stays" "$listed" "$(copy_text)"

finish
