#!/usr/bin/env bash
# The converter's results, errors and exit codes, through the built binary.
set -u
convert=${FANJIAN_CONVERT:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../shell_check.sh"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
{ gbk '乾=干'; printf '\r\n'; gbk '乾隆=乾隆'; printf '\r\n'; gbk '間=间'; printf '\r\n'; gbk '們=们'; printf '\r\n'; } > "$work/table.txt"

# Converts standard input, and each file as a text of its own.
out=$(printf '乾隆年間\n他們很乾。ö😀' | "$convert" --table "$work/table.txt"); rc=$?
check "stdin result" $'乾隆年间\n他们很干。ö😀' "$out"
check "stdin exit" 0 "$rc"
printf '乾' > "$work/a.txt"; printf '隆' > "$work/b.txt"
out=$("$convert" --table "$work/table.txt" "$work/a.txt" "$work/b.txt")
check "files are texts of their own" "干隆" "$out"

# Writes OUT whole, and leaves it as it was when anything fails.
"$convert" --table "$work/table.txt" -o "$work/out.txt" "$work/a.txt"; rc=$?
check "-o exit" 0 "$rc"
check "-o content" "干" "$(cat "$work/out.txt")"
printf 'ok\xff' > "$work/bad.txt"
err=$("$convert" --table "$work/table.txt" -o "$work/out.txt" "$work/a.txt" "$work/bad.txt" 2>&1); rc=$?
check "invalid UTF-8 exit" 1 "$rc"
check "invalid UTF-8 message" "fanjian-convert: $work/bad.txt: invalid UTF-8 at byte 2" "$err"
check "OUT kept after a failure" "干" "$(cat "$work/out.txt")"
check "no temporary file left" "a.txt b.txt bad.txt out.txt table.txt" "$(cd "$work" && echo *)"
err=$("$convert" --table "$work/table.txt" "$work/none.txt" 2>&1); rc=$?
check "unreadable input exit" 1 "$rc"
check "unreadable input message" "fanjian-convert: $work/none.txt: No such file or directory" "$err"

# The table: missing, a folder, a FIFO (at once, never blocking).
mkdir "$work/bin"; cp "$convert" "$work/bin/"
err=$(echo x | "$work/bin/fanjian-convert" 2>&1); rc=$?
check "missing table exit" 2 "$rc"
check "missing table message" "$work/bin/Big5_GB.txt 文件不存在！" "$err"
mkdir "$work/bin/Big5_GB.txt"
err=$(echo x | "$work/bin/fanjian-convert" 2>&1); rc=$?
check "folder table exit" 2 "$rc"
rmdir "$work/bin/Big5_GB.txt"; mkfifo "$work/bin/Big5_GB.txt"
err=$(timeout 10 "$work/bin/fanjian-convert" < /dev/null 2>&1); rc=$?
check "FIFO table exit" 1 "$rc"
check "FIFO table message" "Cannot open file \"$work/bin/Big5_GB.txt\". Not a regular file" "$err"
rm "$work/bin/Big5_GB.txt"; cp "$work/table.txt" "$work/bin/Big5_GB.txt"
check "table next to the executable" "们" "$(printf '們' | "$work/bin/fanjian-convert")"
# The table is checked before any input is read: a missing table with a FIFO input never blocks.
mkfifo "$work/input"
err=$(timeout 10 "$convert" --table "$work/none" "$work/input" 2>&1); rc=$?
check "table before input" 2 "$rc"
check "missing --table message" "$work/none 文件不存在！" "$err"

# Use.
out=$("$convert" --help); rc=$?
check "--help exit" 0 "$rc"
case "$out" in "Usage: fanjian-convert"*) check "--help text" ok ok ;; *) check "--help text" usage "$out" ;; esac
"$convert" --bogus > /dev/null 2>&1; rc=$?
check "unknown option exit" 2 "$rc"

finish
