#!/usr/bin/env bash
# The converter's results, errors and exit codes, through the built binary.
# FANJIAN_CONVERT is the binary. For fanjian-convert.exe, FANJIAN_WINE names
# the command that runs a Windows program (Wine) and FANJIAN_TEST_HELPER the
# tests' Windows helper; the few cases that differ there say so.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../shell_check.sh"

convert() { $wine "$program" "$@"; }
# A copy of the program in $work/bin, where it looks for its table.
mkdir "$work/bin"; cp "$program" "$work/bin/"
convert_copy() { $wine "$work/bin/$(basename "$program")" "$@"; }
if [ -n "$wine" ]; then
  # A folder as the program names it, and the system's text for a missing file.
  shown_folder() { $wine winepath -w "$1" 2> /dev/null | tr -d '\r'; }
  not_found_text=$($wine "${FANJIAN_TEST_HELPER:?}" error 2)
else
  shown_folder() { printf '%s\n' "$1"; }
  not_found_text="No such file or directory"
fi

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
{ gbk '乾=干'; printf '\r\n'; gbk '乾隆=乾隆'; printf '\r\n'; gbk '間=间'; printf '\r\n'; gbk '們=们'; printf '\r\n'; } > "$work/table.txt"

# Converts standard input, and each file as a text of its own.
out=$(printf '乾隆年間\n他們很乾。ö😀' | convert --table "$work/table.txt"); rc=$?
check "stdin result" $'乾隆年间\n他们很干。ö😀' "$out"
check "stdin exit" 0 "$rc"
printf '乾' > "$work/a.txt"; printf '隆' > "$work/b.txt"
out=$(convert --table "$work/table.txt" "$work/a.txt" "$work/b.txt")
check "files are texts of their own" "干隆" "$out"

# Writes OUT whole, and leaves it as it was when anything fails.
convert --table "$work/table.txt" -o "$work/out.txt" "$work/a.txt"; rc=$?
check "-o exit" 0 "$rc"
check "-o content" "干" "$(cat "$work/out.txt")"
printf 'ok\xff' > "$work/bad.txt"
err=$(convert --table "$work/table.txt" -o "$work/out.txt" "$work/a.txt" "$work/bad.txt" 2>&1); rc=$?
check "invalid UTF-8 exit" 1 "$rc"
check "invalid UTF-8 message" "fanjian-convert: $work/bad.txt: invalid UTF-8 at byte 2" "$err"
check "OUT kept after a failure" "干" "$(cat "$work/out.txt")"
check "no temporary file left" "a.txt b.txt bad.txt bin out.txt table.txt" "$(cd "$work" && echo *)"
err=$(convert --table "$work/table.txt" "$work/none.txt" 2>&1); rc=$?
check "unreadable input exit" 1 "$rc"
check "unreadable input message" "fanjian-convert: $work/none.txt: $not_found_text" "$err"

# The table: missing, a folder, a FIFO (at once, never blocking).
err=$(echo x | convert_copy 2>&1); rc=$?
check "missing table exit" 2 "$rc"
check "missing table message" "$(shown_folder "$work/bin/")Big5_GB.txt 文件不存在！" "$err"
mkdir "$work/bin/Big5_GB.txt"
err=$(echo x | convert_copy 2>&1); rc=$?
check "folder table exit" 2 "$rc"
check "folder table message" "$(shown_folder "$work/bin/")Big5_GB.txt 文件不存在！" "$err"
rmdir "$work/bin/Big5_GB.txt"
if [ -z "$wine" ]; then  # Wine would open a FIFO as a file, and block
  mkfifo "$work/bin/Big5_GB.txt"
  err=$(timeout 10 "$work/bin/fanjian-convert" < /dev/null 2>&1); rc=$?
  check "FIFO table exit" 1 "$rc"
  check "FIFO table message" "Cannot open file \"$work/bin/Big5_GB.txt\". Not a regular file" "$err"
  rm "$work/bin/Big5_GB.txt"
fi
cp "$work/table.txt" "$work/bin/Big5_GB.txt"
check "table next to the executable" "们" "$(printf '們' | convert_copy)"
# The table is checked before any input is read: a missing table with a FIFO input never blocks.
mkfifo "$work/input"
err=$(timeout 10 $wine "$program" --table "$work/none" "$work/input" 2>&1); rc=$?
check "table before input" 2 "$rc"
check "missing --table message" "$work/none 文件不存在！" "$err"

# Tables as they come: CR, LF and CR LF line breaks (LF CR is two), a stray
# lead byte before a line break and one before '=' (which hides that '='),
# and a zero byte, which ends the text.
{ gbk '乾=干'; printf '\r'; gbk '間=间'; printf '\x81\n'; gbk '們=们'; printf '\r\n\n\r\x81='; gbk '乾=X'
  printf '\n\r'; gbk '隆=龙'; printf '\0'; gbk '年=NO'; } > "$work/mixed.txt"
out=$(printf '乾間們年隆' | convert --table "$work/mixed.txt"); rc=$?
# The lead byte at the end of a value decodes as the code page says.
if [ -n "$wine" ]; then undecodable="?"; else undecodable=$'\uFFFD'; fi
check "table with every line break, stray lead bytes and a zero byte" "干间${undecodable}们年龙" "$out"
check "table with every line break exit" 0 "$rc"
mkdir "$work/繁 简 表"; cp "$work/table.txt" "$work/繁 简 表/Big5_GB.txt"
out=$(printf '乾隆年間' | convert --table "$work/繁 简 表/Big5_GB.txt"); rc=$?
check "table in a Chinese folder with spaces" "乾隆年间" "$out"
mkdir "$work/繁 简 表/bin"; cp "$program" "$work/繁 简 表/bin/"; cp "$work/table.txt" "$work/繁 简 表/bin/Big5_GB.txt"
out=$(printf '們' | $wine "$work/繁 简 表/bin/$(basename "$program")"); rc=$?
check "program in a Chinese folder with spaces" "们" "$out"
rm "$work/繁 简 表/bin/Big5_GB.txt"
err=$(echo x | $wine "$work/繁 简 表/bin/$(basename "$program")" 2>&1); rc=$?
check "missing table in a Chinese folder" "$(shown_folder "$work/繁 简 表/bin/")Big5_GB.txt 文件不存在！" "$err"

# Use.
out=$(convert --help); rc=$?
check "--help exit" 0 "$rc"
case "$out" in "Usage: fanjian-convert"*) check "--help text" ok ok ;; *) check "--help text" usage "$out" ;; esac
convert --bogus > /dev/null 2>&1; rc=$?
check "unknown option exit" 2 "$rc"

finish
