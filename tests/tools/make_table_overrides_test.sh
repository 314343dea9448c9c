#!/usr/bin/env bash
# fanjian-make-table --overrides: the user's own name=value lines, in any
# encoding fanjian reads tables in, win over the dictionaries' and stand
# first in every table made, --force or not.
set -u
make_table=${MAKE_TABLE:?}
convert=${FANJIAN_CONVERT:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"
export XDG_CONFIG_HOME=$work/config

# (an x after the first three lines keeps their last CR LF in the comparison)
# 頭髮 kept as it is, 乾隆年間 given another value, 衞 (which t2s leaves) made
# simplified; one name too long and one outside GBK, which never match.
own=$'頭髮=頭髮\n乾隆年間=乾隆年代\n衞=卫\n一二三四五=12345\n𠮷=吉\n'
first=$'頭髮=頭髮\r\n乾隆年間=乾隆年代\r\n衞=卫\r\nx'
text='頭髮 乾隆年間 頭 衞生'
expected='頭髮 乾隆年代 头 卫生'
printf '%s' "$own" > "$work/own.utf8"
# encoding | how the file is made from its UTF-8 text
# (GBK has no 𠮷: iconv leaves it out, and that line is no entry)
encodings="GBK|iconv -f UTF-8 -t CP936 -c
GBK with CR line breaks|tr '\n' '\r' | iconv -f UTF-8 -t CP936 -c
UTF-8|cat
UTF-16LE with a byte order mark|{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
UTF-16BE with a byte order mark|{ printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE; }
UTF-8 with a byte order mark|{ printf '\xef\xbb\xbf'; cat; }"
while IFS='|' read -r encoding make; do
  bash -c "$make" < "$work/own.utf8" > "$work/overrides"
  rm -f "$work/table.txt"
  report=$("$make_table" --overrides "$work/overrides" "$work/table.txt" 2>&1); rc=$?
  check "$encoding: exit" 0 "$rc"
  check "$encoding: the overrides first" "$first" "$(tail -c +4 "$work/table.txt" | head -n 3; echo x)"
  check "$encoding: no other 頭髮" 1 "$(tail -c +4 "$work/table.txt" | grep -c '^頭髮=')"
  check "$encoding: converts with them" "$expected" "$(printf '%s\n' "$text" | "$convert" --table "$work/table.txt")"
done <<< "$encodings"
check "what it says" "fanjian-make-table: 3 of them from $work/overrides, first
fanjian-make-table: left out 2 of $work/overrides: 1 with names longer than four characters, 1 with names outside GBK" \
  "$(sed -n 2,3p <<< "$report")"

# A short UTF-8 file is often valid GBK too; it is read as UTF-8, as
# fanjian reads such a table, since that gives the more ordinary Chinese.
printf '臺灣=臺灣\n' > "$work/short.txt"
check "short UTF-8: valid GBK too" 0 "$(iconv -f CP936 -t UTF-8 "$work/short.txt" > /dev/null 2>&1; echo $?)"
check "short UTF-8: fanjian reads it as UTF-8" "臺灣" "$(printf '臺灣\n' | "$convert" --table "$work/short.txt")"
"$make_table" --overrides "$work/short.txt" "$work/short-table.txt" > /dev/null 2>&1
check "short UTF-8: read as UTF-8" "臺灣 台" "$(printf '臺灣 臺\n' | "$convert" --table "$work/short-table.txt")"

# By default the user's own overrides.txt, when it is there; they stay
# first when the table is made again with --force, and in every
# conversion.
mkdir -p "$work/config/fanjian"
cp "$work/own.utf8" "$work/config/fanjian/overrides.txt"
"$make_table" "$work/default.txt" > /dev/null 2>&1; rc=$?
check "default overrides: exit" 0 "$rc"
check "default overrides: first" "$first" "$(tail -c +4 "$work/default.txt" | head -n 3; echo x)"
printf '頭髮=x\r\n' > "$work/default.txt"
"$make_table" --force "$work/default.txt" > /dev/null 2>&1; rc=$?
check "--force: exit" 0 "$rc"
check "--force: the overrides still first" "$first" "$(tail -c +4 "$work/default.txt" | head -n 3; echo x)"
check "--force: converts with them" "$expected" "$(printf '%s\n' "$text" | "$convert" --table "$work/default.txt")"
printf '軟體=軟體\n' >> "$work/config/fanjian/overrides.txt"
"$make_table" --conversion tw2sp "$work/tw2sp.txt" > /dev/null 2>&1; rc=$?
check "tw2sp: exit" 0 "$rc"
check "tw2sp: converts with them" "頭髮 乾隆年代 头 卫生 軟體 鼠标" \
  "$(printf '%s\n' "$text 軟體 滑鼠" | "$convert" --table "$work/tw2sp.txt")"
"$make_table" --no-overrides "$work/none.txt" > /dev/null 2>&1; rc=$?
check "--no-overrides: exit" 0 "$rc"
check "--no-overrides: the dictionaries' 頭髮" "头发" "$(printf '頭髮\n' | "$convert" --table "$work/none.txt")"

# An overrides file that is not there, or not a file, is an error, and no
# table is made.
for bad in "$work/missing.txt|fanjian-make-table: $work/missing.txt: no such file" "$work/config|fanjian-make-table: $work/config is a folder"; do
  file=${bad%%|*} message=${bad#*|}
  err=$("$make_table" --overrides "$file" "$work/bad.txt" 2>&1); rc=$?
  check "$file: exit" 1 "$rc"
  check "$file: message" "$message" "$err"
  check "$file: no table" absent "$([ -e "$work/bad.txt" ] && echo there || echo absent)"
done

finish
