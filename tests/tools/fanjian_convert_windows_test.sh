#!/usr/bin/env bash
# fanjian-convert.exe under Wine: what only Windows has. A table that another
# process holds open without sharing gives the open error with the system's
# text, and the next run after it is let go works; a device is no table.
# -o refuses a read-only file and one in use, blames a bad name on the name
# and a missing folder on the folder, keeps a replaced file's attributes and
# writes readable text to CON, or says that there is no console; paths of
# 300 characters work throughout.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:?}
helper=${FANJIAN_TEST_HELPER:?}
work=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/shell_check.sh"

. "$(dirname "$0")/../support/wine_path.sh"
shown() { windows_path "$1"; }
printf '%s\r\n' '乾=干' | iconv -f UTF-8 -t GBK > "$work/Big5_GB.txt"
cp "$program" "$work/"
convert() { $wine "$work/$(basename "$program")" "$@"; }

# Another process holds the table open without sharing until its input ends.
mkfifo "$work/hold"
$wine "$helper" lock "$work/Big5_GB.txt" < "$work/hold" > "$work/locked" 2>&1 &
holder=$!
exec 3> "$work/hold"
for _ in $(seq 100); do grep -q locked "$work/locked" && break; sleep 0.1; done
check "the helper holds the table" "locked" "$(tr -d '\r' < "$work/locked")"
printf '乾' > "$work/in.txt"; printf 'before' > "$work/out.txt"
err=$(convert -o "$work/out.txt" "$work/in.txt" 2>&1); rc=$?
check "locked table exit" 1 "$rc"
check "locked table message" "fanjian-convert: Cannot open file \"$(shown "$work/Big5_GB.txt")\". $($wine "$helper" error 32)" "$err"
check "output kept while the table is locked" "before" "$(cat "$work/out.txt")"
exec 3>&-
wait "$holder"; holder=""
out=$(convert "$work/in.txt"); rc=$?
check "the table let go converts again" "干" "$out"

# A device named as the table fails at once.
err=$(timeout 20 $wine "$program" --table NUL < /dev/null 2>&1); rc=$?
check "device table exit" 1 "$rc"
check "device table message" 'fanjian-convert: Cannot open file "\\.\NUL". Not a regular file' "$err"

# What a console shows, from its bytes: Wine's console draws a run of blanks
# as a move of the cursor, which is the run's spaces again; every other
# control sequence goes.
console_text() { perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'; }
# On a console, messages and results go through WriteConsoleW, so they read
# right whatever the console's code page (936 here). Wine's console on a
# terminal shows them as UTF-8; UTF-8 bytes written as they are would show as
# GBK there.
on_console() {  # on_console WINE PROGRAM ARGUMENT...: run from a command prompt
  # The program shares the console with cmd, as when it is typed in a
  # command prompt (alone on it, it would wait for a key at its end).
  local wine=$1
  shift
  script -qec "$(printf '%q ' $wine cmd /c "$@")" /dev/null < /dev/null | console_text
}
check "message on a console" "fanjian-convert: 不在.txt 文件不存在！" "$(on_console $wine "$program" --table 不在.txt)"
printf '乾乾' > "$work/in2.txt"
check "result on a console" "干干" "$(on_console $wine "$program" --table "$work/Big5_GB.txt" "$work/in2.txt")"

# -o writes through a temporary file beside OUT and replaces it; a device
# is written in place; a folder is no OUT.
printf 'old' > "$work/out.txt"
convert -o "$work/out.txt" "$work/in.txt"; rc=$?
check "-o replaces OUT" "0 干" "$rc $(cat "$work/out.txt")"
convert -o NUL "$work/in.txt"; rc=$?
check "-o NUL" 0 "$rc"
mkdir "$work/folder"
err=$(convert -o "$work/folder" "$work/in.txt" 2>&1); rc=$?
check "-o a folder" "1 fanjian-convert: $work/folder: $($wine "$helper" error 5)" "$rc $err"
rmdir "$work/folder"
long=$(printf 'n%.0s' $(seq 246)).txt
convert -o "$work/$long" "$work/in.txt"; rc=$?
check "-o a name of 250 characters" "0 干" "$rc $(cat "$work/$long")"
rm -f "$work/$long"
check "no temporary file beside OUT" "Big5_GB.txt fanjian-convert.exe hold in.txt in2.txt locked out.txt" "$(cd "$work" && echo *)"

# Wildcards: cmd leaves them to the program, which expands them in name
# order, letter case ignored, files only; a pattern that matches nothing is
# an error naming it.
mkdir "$work/glob" "$work/glob/d.txt"
printf '乾' > "$work/glob/b.txt"; printf '們' > "$work/glob/A.txt"; printf '間' > "$work/glob/c.TXT"; printf 'x' > "$work/glob/c.md"; printf 'y' > "$work/glob/ab.txt"
while IFS='|' read -r what pattern result; do
  out=$(convert "$pattern"); rc=$?
  check "wildcards: $what" "0 $result" "$rc $out"
done <<CASES
*.txt in name order, folders left out|$(shown "$work/glob")\\*.txt|們y干間
? for one character|$(shown "$work/glob")\\?.txt|們干間
a pattern with a / folder part|$work/glob/c.*|x間
CASES
err=$(convert "$(shown "$work/glob")\\*.none" 2>&1); rc=$?
check "wildcards: no match is an error naming the pattern" "1 fanjian-convert: $(shown "$work/glob")\\*.none: no file matches" "$rc $err"

# A wildcard's matches leave out OUT, found as the same file however it is
# spelt, as cmd's copy *.txt all.txt does: every run gives the same bytes
# instead of reading the run before. Named on its own, OUT is converted in
# place.
mkdir "$work/merge"
printf '乾' > "$work/merge/a.txt"; printf 'x乾' > "$work/merge/b.txt"
while IFS='|' read -r what out; do
  err=$(cd "$work/merge" && convert -o "$out" '*.txt' 2>&1); rc=$?
  check "wildcards leave out OUT: $what" "0 干x干" "$rc $err$(cat "$work/merge"/[Aa][Ll][Ll].[Tt][Xx][Tt])"
done <<CASES
the first run, before OUT is there|all.txt
the second run|all.txt
OUT in other letters|ALL.TXT
OUT by its full path|$(shown "$work/merge")\\all.txt
OUT through ..|..\\merge\\all.txt
CASES
rm "$work/merge"/[Aa][Ll][Ll].[Tt][Xx][Tt]; printf '乾y乾' > "$work/merge/all.txt"
err=$(cd "$work/merge" && convert -o all.txt all.txt 2>&1); rc=$?
check "OUT named as an input is converted in place" "0 干y干" "$rc $err$(cat "$work/merge/all.txt")"

# A read-only OUT is refused before anything is written, as Windows' own
# copy refuses it, and stays as it was.
printf 'old' > "$work/ro.txt"; chmod a-w "$work/ro.txt"
err=$(convert -o "$work/ro.txt" "$work/in.txt" 2>&1); rc=$?
check "-o a read-only file" "1 fanjian-convert: $work/ro.txt: the file is read-only" "$rc $err"
check "the read-only file stays, read-only" "old AR" "$(cat "$work/ro.txt") $($wine cmd /c attrib "$(shown "$work/ro.txt")" | cut -c1-6 | tr -d ' \r')"
rm -f "$work/ro.txt"

# A replaced OUT keeps its attributes (hidden here).
printf 'old' > "$work/hidden.txt"; $wine cmd /c attrib +h "$(shown "$work/hidden.txt")"
convert -o "$work/hidden.txt" "$work/in.txt"; rc=$?
check "-o a hidden file: replaced, still hidden" "0 干 AH" \
  "$rc $(cat "$work/hidden.txt") $($wine cmd /c attrib "$(shown "$work/hidden.txt")" | cut -c1-6 | tr -d ' \r')"
rm -f "$work/hidden.txt"

# An OUT that another program holds open: in use, not "access denied"; it
# stays as it was, and no temporary file is left.
printf 'old' > "$work/held.txt"
mkfifo "$work/hold2"
$wine "$helper" lock "$work/held.txt" < "$work/hold2" > "$work/locked2" 2>&1 &
holder=$!
exec 5> "$work/hold2"
for _ in $(seq 100); do grep -q locked "$work/locked2" && break; sleep 0.1; done
err=$(convert -o "$work/held.txt" "$work/in.txt" 2>&1); rc=$?
check "-o a file in use" "1 fanjian-convert: $work/held.txt: the file is in use by another program" "$rc $err"
exec 5>&-
wait "$holder"; holder=""
check "the file in use stays, no temporary file" "old held.txt" "$(cat "$work/held.txt") $(cd "$work" && echo held.txt*)"
rm -f "$work/held.txt" "$work/hold2" "$work/locked2"

# A name that no file may have is the name's fault, not its folder's.
err=$(convert -o "$work/bad<name>.txt" "$work/in.txt" 2>&1); rc=$?
check "-o an invalid name" "1 fanjian-convert: $work/bad<name>.txt: $($wine "$helper" error 123)" "$rc $err"
err=$(convert -o 'C:\文档\bad<name>.txt' "$work/in.txt" 2>&1); rc=$?
check "-o an invalid name in a Chinese folder" "1 fanjian-convert: C:\文档\bad<name>.txt: $($wine "$helper" error 123)" "$rc $err"

# A folder that is not there, in Windows' form: OUT and the folder named.
err=$(convert -o "$(shown "$work")\nodir\x.txt" "$work/in.txt" 2>&1); rc=$?
check "-o in a missing folder" "1 fanjian-convert: $(shown "$work")\nodir\x.txt: $(shown "$work")\nodir: no such folder" "$rc $err"

# -o CON and CONOUT$ on a console: the console's own UTF-16 text, readable
# whatever its code page. Without a console there is nothing to write to.
check "-o CON on a console" "干" "$(on_console $wine "$work/fanjian-convert.exe" -o CON "$work/in.txt")"
check "-o CONOUT\$ on a console" "干" "$(on_console $wine "$work/fanjian-convert.exe" -o 'CONOUT$' "$work/in.txt")"
err=$(convert -o CON "$work/in.txt" < /dev/null 2>&1); rc=$?
check "-o CON without a console" "1 fanjian-convert: CON: the program has no console" "$rc $err"

# A folder of 300 characters and more: the program in it finds its table
# beside it, reads its input there and replaces OUT there.
part=$(printf 'p%.0s' $(seq 99))
long=$work/$part/长$part/$part
mkdir -p "$long"
cp "$work/Big5_GB.txt" "$work/fanjian-convert.exe" "$long/"
printf '乾乾' > "$long/in.txt"; printf 'old' > "$long/out.txt"
long_shown="Z:${long//\//\\}"  # winepath cuts a long path
check "the long folder's length is over 300" yes "$([ ${#long_shown} -gt 300 ] && echo yes)"
$wine "$long/fanjian-convert.exe" -o "$long_shown\out.txt" "$long_shown\in.txt"; rc=$?
check "a 300-character folder: table, input, OUT" "0 干干" "$rc $(cat "$long/out.txt")"
out=$($wine "$work/fanjian-convert.exe" --table "$long_shown\Big5_GB.txt" "$long_shown\in.txt"); rc=$?
check "a 300-character folder: --table" "0 干干" "$rc $out"
check "a 300-character folder: no temporary file" "Big5_GB.txt fanjian-convert.exe in.txt out.txt" "$(cd "$long" && echo *)"
rm -rf "$work/$part"

# Started with no arguments on a console of its own (a double-click): the
# usage, then it waits for a key instead of for typed text. On a console that
# a command prompt shares, it reads its input as ever.
mkfifo "$work/keys"
exec 6<> "$work/keys"
script -qec "$(printf '%q ' $wine "$work/fanjian-convert.exe")" /dev/null < "$work/keys" > "$work/own-console" 2>&1 &
own=$!
for _ in $(seq 100); do grep -q 'Press any key' "$work/own-console" && break; sleep 0.1; done
# That it waits is that it has not ended a second after its last line:
# waiting shows no event of its own.
sleep 1
shown_text=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/own-console" | tr -d '\r')
check "own console: says how to run it first" "fanjian-convert is a command-line program: run it in a command prompt." \
  "$(head -1 <<< "$shown_text")"
check "own console: the usage" "$($wine "$work/fanjian-convert.exe" --help | head -1 | tr -d '\r')" \
  "$(grep '^Usage: ' <<< "$shown_text")"
# A console of 25 rows shows all of it: at most 20 lines of at most 80 columns.
check "own console: lines, the widest" "20 80 or fewer" \
  "$(awk '{ w = length($0) > w ? length($0) : w } END { print (NR <= 20 ? "20" : NR), (w <= 80 ? "80" : w), "or fewer" }' <<< "$shown_text")"
check "own console: waits for a key" "Press any key to close this window. running" \
  "$(tail -1 <<< "$shown_text") $(kill -0 "$own" 2> /dev/null && echo running)"
# It empties the console's input before it waits, so a key that comes before
# that is not seen, as a key pressed before the text shows; when it has
# emptied it shows nothing outside the program. So the key is pressed again
# each second, as a user would, until it has ended (10 s at most).
for step in $(seq 0 99); do
  [ $((step % 10)) -eq 0 ] && printf 'x' >&6
  kill -0 "$own" 2> /dev/null || break
  sleep 0.1
done
check "own console: a key closes it" "ended" "$(kill -0 "$own" 2> /dev/null && echo running || echo ended)"
wait "$own" 2> /dev/null
exec 6>&-
# A file dropped onto the program in Explorer: a console of its own with the
# file's path as the argument. The result shows there, with a word that -o
# would write a file, and the console waits for a key before it closes.
printf '乾' > "$work/dropped.txt"
exec 6<> "$work/keys"
script -qec "$(printf '%q ' $wine "$work/fanjian-convert.exe" "$(windows_path "$work/dropped.txt")")" /dev/null \
  < "$work/keys" > "$work/own-console-dropped" 2>&1 &
own=$!
for _ in $(seq 100); do grep -q 'Press any key' "$work/own-console-dropped" && break; sleep 0.1; done
shown_text=$(console_text < "$work/own-console-dropped" | grep -v '^$')
check "dropped file: the result, -o, then waits for a key" \
  "干|The result above is not saved: -o writes it to a file, as in|  fanjian-convert -o result.txt text.txt|Press any key to close this window. running" \
  "$(paste -sd'|' <<< "$shown_text") $(kill -0 "$own" 2> /dev/null && echo running)"
for step in $(seq 0 99); do
  [ $((step % 10)) -eq 0 ] && printf 'x' >&6
  kill -0 "$own" 2> /dev/null || break
  sleep 0.1
done
wait "$own"
check "dropped file: a key closes it with the status" "0" "$?"
exec 6>&-
# A file that is not there: the error, then the wait, with no word of -o.
exec 6<> "$work/keys"
script -qec "$(printf '%q ' $wine "$work/fanjian-convert.exe" "$(windows_path "$work/nothing.txt")")" /dev/null \
  < "$work/keys" > "$work/own-console-missing" 2>&1 &
own=$!
for _ in $(seq 100); do grep -q 'Press any key' "$work/own-console-missing" && break; sleep 0.1; done
shown_text=$(console_text < "$work/own-console-missing" | grep -v '^$')
check "dropped missing file: the error, then waits" \
  "fanjian-convert: $(windows_path "$work/nothing.txt"): ...|Press any key to close this window. running" \
  "$(head -1 <<< "$shown_text" | cut -d: -f1-3): ...|$(tail -n +2 <<< "$shown_text" | paste -sd'|') $(kill -0 "$own" 2> /dev/null && echo running)"
for step in $(seq 0 99); do
  [ $((step % 10)) -eq 0 ] && printf 'x' >&6
  kill -0 "$own" 2> /dev/null || break
  sleep 0.1
done
wait "$own"
check "dropped missing file: the status" "1" "$?"
exec 6>&-
# Its input stays open for 3 s, time for a wrong "Press any key" to show:
# a prompt that does not come has no event to wait on.
shared=$( (sleep 3) | timeout 8 script -qec "$(printf '%q ' $wine cmd /c "$work/fanjian-convert.exe")" /dev/null 2>&1)
check "a shared console: no usage, the input is read" "" "$(grep -o 'Press any key' <<< "$shared")"
rm -f "$work/keys" "$work/own-console"*

# Ctrl+C while -o waits for input: the temporary file goes (the system
# removes it as the program ends), and OUT stays.
mkfifo "$work/slow"
exec 4<> "$work/slow"
env --default-signal=INT $wine "$work/fanjian-convert.exe" -o "$work/out.txt" < "$work/slow" & pid=$!
for _ in $(seq 100); do [ -n "$(find "$work" -name 'out.txt.*')" ] && break; sleep 0.1; done
check "Ctrl+C: temporary file made" yes "$([ -n "$(find "$work" -name 'out.txt.*')" ] && echo yes)"
kill -INT "$pid"; wait "$pid" 2> /dev/null
for _ in $(seq 50); do [ -z "$(find "$work" -name 'out.txt.*')" ] && break; sleep 0.1; done
check "Ctrl+C: OUT kept, temporary file gone" "干 " "$(cat "$work/out.txt") $(find "$work" -name 'out.txt.*')"
exec 4>&-
rm "$work/slow"

finish
