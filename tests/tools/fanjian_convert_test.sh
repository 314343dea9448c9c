#!/usr/bin/env bash
# The converter's results, errors and exit codes, through the built binary.
# FANJIAN_CONVERT is the binary. For fanjian-convert.exe, FANJIAN_WINE names
# the command that runs a Windows program (Wine) and FANJIAN_TEST_HELPER the
# tests' Windows helper. Both builds run the same tables of cases; a case
# tagged linux is one that only POSIX has (devices, FIFOs, other users,
# /proc), one tagged windows only Windows.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
errors=$(mktemp)
trap 'rm -rf "$work" "$errors"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"

# case_ WHERE WHAT INPUT STATUS OUTPUT MESSAGE COMMAND...: one run of
# COMMAND, with INPUT as its standard input ("-": none, /dev/null), and three
# checks: its standard output is OUTPUT, its exit status STATUS and its
# standard error MESSAGE. WHERE is both, linux, windows, or starter (the
# Linux build that made a starter table).
applies() {
  case "$1" in
    both) return 0 ;;
    linux) [ -z "$wine" ] ;;
    windows) [ -n "$wine" ] ;;
    starter) [ -z "$wine" ] && [ "${FANJIAN_STARTER_TABLE:-0}" = 1 ] ;;
    *) echo "case_: unknown WHERE '$1'" >&2; return 1 ;;
  esac
}
case_() {
  local where=$1 what=$2 input=$3 status=$4 output=$5 message=$6 out rc
  shift 6
  applies "$where" || return 0
  if [ "$input" = - ]; then
    out=$("$@" < /dev/null 2> "$errors")
  else
    out=$(printf '%s' "$input" | "$@" 2> "$errors")
  fi
  rc=$?
  check "$what: output" "$output" "$out"
  check "$what: exit" "$status" "$rc"
  check "$what: message" "$message" "$(cat "$errors")"
}
# suite WHERE FUNCTION: the cases of FUNCTION, which need set-up of their own.
suite() { if applies "$1"; then "$2"; fi; }
# shows FILE COMMAND...: runs COMMAND, then prints FILE; COMMAND's status.
shows() {
  local file=$1 rc
  shift
  "$@"; rc=$?
  cat "$file" 2>&1
  return "$rc"
}

convert() { $wine "$program" "$@"; }
# A copy of the program in $work/bin, where it looks for its table.
mkdir "$work/bin"; cp "$program" "$work/bin/"
convert_copy() { $wine "$work/bin/$(basename "$program")" "$@"; }
# The user's and the system's table folders, empty (Linux asks them after
# the program's own folder).
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/system
if [ -n "$wine" ]; then
  # A folder as the program names it, and the system's text for a missing file.
  . "$(dirname "$0")/../support/wine_path.sh"
  shown_folder() { windows_path "$1"; }
  not_found_text=$($wine "${FANJIAN_TEST_HELPER:?}" error 2)
  # Windows has no table folders but the program's own.
  no_table() { printf 'fanjian-convert: %s\n' "$(shown_folder "$1")Big5_GB.txt 文件不存在！"; }
else
  shown_folder() { printf '%s\n' "$1"; }
  not_found_text="No such file or directory"
  no_table() {
    echo "fanjian-convert: no Big5_GB.txt next to the program, in $XDG_CONFIG_HOME/fanjian or the data folders; make one with fanjian-make-table"
  }
fi

# The program as one word, for the cases that need one.
if [ -n "$wine" ]; then
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$wine" "$program" > "$work/bin/run-convert"
  chmod +x "$work/bin/run-convert"
  convert=$work/bin/run-convert
else
  convert=$program
fi

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
{ gbk '乾=干'; printf '\r\n'; gbk '乾隆=乾隆'; printf '\r\n'; gbk '間=间'; printf '\r\n'; gbk '們=们'; printf '\r\n'; } > "$work/table.txt"
t=$work/table.txt
printf '乾' > "$work/a.txt"; printf '隆' > "$work/b.txt"; printf 'ok\xff' > "$work/bad.txt"

# Converts standard input, and each file as a text of its own; writes OUT
# whole, and leaves it as it was when anything fails.
#     where what                               input                      status output                     message / command
case_ both  "stdin"                            $'乾隆年間\n他們很乾。ö😀' 0      $'乾隆年间\n他们很干。ö😀' "" \
  convert --table "$t"
case_ both  "files are texts of their own"     -                          0      "干隆"                     "" \
  convert --table "$t" "$work/a.txt" "$work/b.txt"
case_ both  "-o"                               -                          0      "干"                       "" \
  shows "$work/out.txt" convert --table "$t" -o "$work/out.txt" "$work/a.txt"
# 0xFF is no character of GB 18030 or Big5 either: no hint.
case_ both  "invalid UTF-8, OUT kept"          -                          1      "干" \
  "fanjian-convert: $work/bad.txt: not UTF-8 at byte 2" \
  shows "$work/out.txt" convert --table "$t" -o "$work/out.txt" "$work/a.txt" "$work/bad.txt"
check "no temporary file left" "a.txt b.txt bad.txt bin out.txt table.txt" "$(cd "$work" && echo *)"
case_ both  "unreadable input"                 -                          1      "" \
  "fanjian-convert: $work/none.txt: $not_found_text" \
  convert --table "$t" "$work/none.txt"

# The table: missing, a folder, a FIFO (at once, never blocking; Wine would
# open a FIFO as a file, and block); then next to the program.
with_folder_table() {
  mkdir "$work/bin/Big5_GB.txt"
  convert_copy; local rc=$?
  rmdir "$work/bin/Big5_GB.txt"
  return "$rc"
}
with_fifo_table() {
  mkfifo "$work/bin/Big5_GB.txt"
  timeout 10 "$work/bin/fanjian-convert"; local rc=$?
  rm "$work/bin/Big5_GB.txt"
  return "$rc"
}
#     where what                               input  status output  message / command
case_ both  "missing table"                    x      2      ""      "$(no_table "$work/bin/")" convert_copy
case_ both  "folder table"                     x      2      ""      "$(no_table "$work/bin/")" with_folder_table
case_ linux "FIFO table"                       -      1      "" \
  "fanjian-convert: Cannot open file \"$work/bin/Big5_GB.txt\". Not a regular file" with_fifo_table
cp "$work/table.txt" "$work/bin/Big5_GB.txt"
case_ both  "table next to the executable"     們     0      "们"    "" convert_copy
# The converter of the build tree, run from a checkout, finds the starter
# table that the build placed where an install keeps its own
# (<bin>/../share/fanjian/), with no table of the user's anywhere.
# FANJIAN_STARTER_TABLE=1 says that this build made one.
applies starter && mkdir -p "$work/home" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_DATA_DIRS"
case_ starter "the build tree's converter finds the starter table" 乾 0 "干" "" env HOME="$work/home" "$program"
# The table is checked before any input is read: a missing table with a
# FIFO input never blocks.
mkfifo "$work/input"
case_ both  "table before input"               -      2      ""      "fanjian-convert: $work/none 文件不存在！" \
  timeout 10 $wine "$program" --table "$work/none" "$work/input"

# Tables as they come: CR, LF and CR LF line breaks (LF CR is two), a stray
# lead byte before a line break and one before '=' (which hides that '='),
# and a zero byte, which ends the text.
{ gbk '乾=干'; printf '\r'; gbk '間=间'; printf '\x81\n'; gbk '們=们'; printf '\r\n\n\r\x81='; gbk '乾=X'
  printf '\n\r'; gbk '隆=龙'; printf '\0'; gbk '年=NO'; } > "$work/mixed.txt"
# The lead byte at the end of a value decodes as the code page says.
if [ -n "$wine" ]; then undecodable="?"; else undecodable=$'\uFFFD'; fi
case_ both "table with every line break, stray lead bytes and a zero byte" 乾間們年隆 0 "干间${undecodable}们年龙" "" \
  convert --table "$work/mixed.txt"

# A table of one entry and then 64 MiB of zeros is read to its first zero
# byte and no further. Linux counts what a process reads (rchar of
# /proc/PID/io; the Windows program's own reads under Wine too, where Windows'
# counters stay at zero): a converter that has converted a line of its input
# and waits for the next has read the table, and runs with this table and
# with the entry alone differ by far less than the zeros. Small beside the
# free space of any disk; the count, not the size, tells.
# Prints the count, or what the converter said instead of converting.
bytes_read_with_table() {
  local input=$work/read-count-input output=$work/read-count-output pid count= status
  rm -f "$input"; mkfifo "$input"
  $wine "$program" --table "$1" < "$input" > "$output" 2>&1 & pid=$!
  exec 4> "$input"
  printf '乾\n' >&4
  # Until the line is out or the converter has ended (a minute at most).
  for _ in $(seq 600); do [ -s "$output" ] || ! kill -0 "$pid" 2> /dev/null && break; sleep 0.1; done
  [ "$(cat "$output")" = 干 ] && count=$(awk '/^rchar:/ { print $2 }' "/proc/$pid/io")
  exec 4>&-
  wait "$pid"; status=$?
  printf '%s\n' "${count:-converted: \"$(cat "$output")\", status $status}"
}
gbk '乾=干' > "$work/entry.txt"
cp "$work/entry.txt" "$work/zeros.txt"; truncate -s 64M "$work/zeros.txt"
entry_read=$(bytes_read_with_table "$work/entry.txt") zeros_read=$(bytes_read_with_table "$work/zeros.txt")
if [[ $entry_read =~ ^[0-9]+$ && $zeros_read =~ ^[0-9]+$ ]]; then
  check "a table of one entry and 64 MiB of zeros is read to its zero byte" yes \
    "$([ $((zeros_read - entry_read)) -lt $((16 << 20)) ] && echo yes || echo "$((zeros_read - entry_read)) more bytes read")"
else
  check "a table of one entry and 64 MiB of zeros is read to its zero byte" "numbers" "$entry_read / $zeros_read"
fi
rm -f "$work/entry.txt" "$work/zeros.txt" "$work/read-count-input" "$work/read-count-output"
# A lead byte in a value followed by a byte that cannot end a GBK character:
# the lead byte decodes as above, and that byte is kept, decoded on its own.
# Case: the value's bytes (printf), what follows the lead byte's character.
while IFS='|' read -r value rest; do
  { gbk '乾='; printf "$value\r\n"; } > "$work/lead-value.txt"
  check "a value with a stray lead byte: $value" "${undecodable}$(printf "$rest")" "$(printf '乾' | convert --table "$work/lead-value.txt")"
done <<'CASES'
\x811x|1x
\xA1 y| y
\xFE!z|!z
\x81\x7Fx|\x7Fx
\x81|
CASES
mkdir "$work/繁 简 表" "$work/繁 简 表/bin"
cp "$work/table.txt" "$work/繁 简 表/Big5_GB.txt"
cp "$program" "$work/繁 简 表/bin/"; cp "$work/table.txt" "$work/繁 简 表/bin/Big5_GB.txt"
chinese_copy() { $wine "$work/繁 简 表/bin/$(basename "$program")" "$@"; }
#     where what                                     input     status output      message / command
case_ both  "table in a Chinese folder with spaces"   乾隆年間  0      "乾隆年间"  "" \
  convert --table "$work/繁 简 表/Big5_GB.txt"
case_ both  "program in a Chinese folder with spaces" 們        0      "们"        "" chinese_copy
rm "$work/繁 简 表/bin/Big5_GB.txt"
case_ both  "missing table in a Chinese folder"       x         2      ""          "$(no_table "$work/繁 简 表/bin/")" chinese_copy

# Use.
out=$(convert --help); rc=$?
check "--help exit" 0 "$rc"
case "$out" in "Usage: fanjian-convert"*) check "--help text" ok ok ;; *) check "--help text" usage "$out" ;; esac
case "$out" in *"-f ENC, --from=ENC"*"-t ENC, --to=ENC"*) check "--help names -f and -t" ok ok ;;
  *) check "--help names -f and -t" "-f, -t" "$out" ;; esac
# The table's search order, said once: the folders in the order they are
# asked (on Windows only the program's own).
if [ -n "$wine" ]; then
  order='*the conversion table (default: the first*Big5_GB.txt found, as below)*The table is the Big5_GB.txt in the folder of this program.*'
else
  order='*the conversion table (default: the first*Big5_GB.txt found, as below)*The table is the first Big5_GB.txt found in: the folder of this*program; $XDG_CONFIG_HOME/fanjian (~/.config/fanjian);*$XDG_DATA_HOME/fanjian*share/fanjian beside its bin folder*$XDG_DATA_DIRS*/usr/local/share/fanjian, /usr/share/fanjian*'
fi
# shellcheck disable=SC2053
[[ $out == $order && $out != *"next to"* ]] && check "--help gives the table's search order" ok ok ||
  check "--help gives the table's search order" "$order" "$out"
help=$out
# As GNU programs give it: the version, the licence's copyright line, the licence.
copyright=$(grep -m 1 '^Copyright ' "$(dirname "$0")/../../LICENSE")
version_text="fanjian-convert ${FANJIAN_VERSION:?}
$copyright
License MIT: <https://opensource.org/license/mit>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
# /? is Windows' way to ask for help; elsewhere, and after --, it is a path.
#     where   what                                input status output         message / command
case_ both    "--version"                         -     0      "$version_text" "" "$convert" --version
case_ windows "/? shows the help"                 -     0      "$help"         "" convert --table "$t" '/?'
case_ windows "/? ends the parse, as --help does" -     0      "$help"         "" \
  convert --table "$t" '/?' -o "$work/slash.txt" "$work/a.txt"
applies windows && check "/? ends the parse: no file written" "no file" "$([ -e "$work/slash.txt" ] && echo file || echo no file)"
case_ linux   "/? is a path"                      -     1      ""              "fanjian-convert: /?: $not_found_text" \
  convert --table "$t" '/?'
err=$(convert --table "$t" -- '/?' 2>&1 > /dev/null); rc=$?
check "-- /? is a path" 1 "$rc"
case "$err" in "fanjian-convert: /?: "*) check "-- /?: the message names it" ok ok ;;
  *) check "-- /?: the message names it" "fanjian-convert: /?: ..." "$err" ;; esac

# An option's value is the next word whatever it is, or what follows '='.
mkdir "$work/opt" && cd "$work/opt"
cp "$work/table.txt" ./--help
try_help="Try 'fanjian-convert --help'."
#     where what                                  input status output message / command
case_ both  "--output=OUT"                        -     0      "干"   "" \
  shows eq.txt "$convert" --table "$t" --output="$work/opt/eq.txt" "$work/a.txt"
case_ both  "-o -h writes the file -h"            -     0      "干"   "" shows ./-h "$convert" --table "$t" -o -h "$work/a.txt"
case_ both  "--table --help reads the table --help" -   0      "干"   "" "$convert" --table --help "$work/a.txt"
case_ both  "--table= is bad usage"               -     2      ""     $'fanjian-convert: --table needs a value\n'"$try_help" \
  "$convert" --table= "$work/a.txt"
case_ both  "--output= is bad usage"              -     2      ""     $'fanjian-convert: --output needs a value\n'"$try_help" \
  "$convert" --output= "$work/a.txt"
cd "$work"

table=$work/table.txt
conv() { "$convert" --table "$table" "$@"; }

# Encodings. One table of cases for both builds: the input as iconv writes
# it in ENC, the options, and the output's bytes as iconv writes them.
hex() { od -An -tx1 | tr -d ' \n'; }
{ cat "$work/table.txt"; gbk '頭髮=头发'; printf '\r\n'; } > enc-table.txt
econv() { "$convert" --table enc-table.txt "$@"; }
enc() { printf '%s' "$2" | iconv -f UTF-8 -t "$1"; }
words='頭髮們乾隆年間'
simplified='头发们乾隆年间'
while IFS='|' read -r what in_enc options out_enc text result; do
  enc "$in_enc" "$text" > enc-in.txt
  # shellcheck disable=SC2086
  out=$(set -o pipefail; econv $options enc-in.txt 2>&1 | hex); rc=$?
  if [ -n "$wine" ] && [[ ${options,,} == *gb18030* ]] && ! $wine "${FANJIAN_TEST_HELPER:?}" code-page 54936; then
    # Wine has no code page 54936: the Windows build says so.
    check "encodings: $what (no GB18030 here)" \
      "1 $(printf 'fanjian-convert: this system has no code page 54936 (GB18030)\n' | hex)" "$rc $out"
    continue
  fi
  if [ -n "$wine" ] && [[ ${options,,} == *hkscs* ]]; then
    check "encodings: $what (no Big5-HKSCS on Windows)" \
      "1 $(printf 'fanjian-convert: BIG5-HKSCS is not available on Windows\n' | hex)" "$rc $out"
    continue
  fi
  check "encodings: $what" "0 $(enc "$out_enc" "$result" | hex)" "$rc $out"
done <<CASES
Big5 in, -f big5|BIG5|-f big5|UTF-8|$words 乙|$simplified 乙
Big5 in, -fBIG5 attached|BIG5|-fBIG5|UTF-8|$words|$simplified
Big5 in, --from=cp950|BIG5|--from=cp950|UTF-8|$words|$simplified
GB18030 in, four-byte forms too|GB18030|-f gb18030|UTF-8|$words ö😀€|$simplified ö😀€
Big5-HKSCS in, a Hong Kong character too|BIG5-HKSCS|-f big5-hkscs|UTF-8|$words 㗎|$simplified 㗎
GBK in|GBK|--from gbk|UTF-8|$words|$simplified
GBK in as CP936|GBK|-f CP936|UTF-8|$words|$simplified
UTF-16LE in|UTF-16LE|-f utf-16le|UTF-8|$words ö😀 a|$simplified ö😀 a
UTF-16BE in|UTF-16BE|-f UTF-16BE|UTF-8|$words ö😀|$simplified ö😀
UTF-16 without its mark is big-endian|UTF-16BE|-f utf-16|UTF-8|$words|$simplified
Big5 out|UTF-8|-t big5|BIG5|乾隆年乾 乙|乾隆年干 乙
Big5 in and out|BIG5|-f big5 -t big5|BIG5|乾隆年乾|乾隆年干
GB18030 out|UTF-8|--to=gb18030|GB18030|$words 😀|$simplified 😀
GBK out|UTF-8|-tgbk|GBK|$words|$simplified
UTF-16LE out|UTF-8|-t utf-16le|UTF-16LE|$words 😀|$simplified 😀
UTF-16BE out|UTF-8|-t utf-16be|UTF-16BE|$words|$simplified
Big5 in, UTF-16LE out|BIG5|-f big5 -t utf-16le|UTF-16LE|$words|$simplified
CASES

# Byte order marks: one names the input's encoding and is not text; the
# output has at most one, at its start, when the first input had one.
bom8=$'\xef\xbb\xbf'
{ printf '\xef\xbb\xbf'; printf '頭髮\n'; } > bom-8.txt
{ printf '\xff\xfe'; enc UTF-16LE $'乾隆\n'; } > bom-le.txt
{ printf '\xfe\xff'; enc UTF-16BE $'們\n'; } > bom-be.txt
printf '間\n' > plain.txt
while IFS='|' read -r what options files result; do
  # shellcheck disable=SC2086
  out=$(set -o pipefail; econv $options $files | hex); rc=$?
  check "marks: $what" "0 $(printf "$result" | hex)" "$rc $out"
done <<CASES
a UTF-8 file with its mark round-trips||bom-8.txt|${bom8}头发\n
two UTF-8 files with marks give one||bom-8.txt bom-8.txt|${bom8}头发\n头发\n
the first file has none: none||plain.txt bom-8.txt|间\n头发\n
UTF-16 LE and BE by their marks||bom-le.txt bom-be.txt plain.txt|${bom8}乾隆\n们\n间\n
-f utf-8 takes the mark too|-f utf-8|bom-8.txt|${bom8}头发\n
-f utf-16 takes either byte order|-f utf-16|bom-le.txt bom-be.txt|${bom8}乾隆\n们\n
CASES
{ printf '\xef\xbb\xbf'; printf '乾隆\n'; } > bom-8-big5.txt
out=$(econv -t big5 bom-8-big5.txt | hex)
check "marks: none in Big5" "$(enc BIG5 $'乾隆\n' | hex)" "$out"
out=$(econv -t utf-16le bom-8.txt | hex)
check "marks: UTF-16LE output gets its own" "fffe$(enc UTF-16LE $'头发\n' | hex)" "$out"
out=$(econv -t utf-16 plain.txt | hex)
check "marks: -t utf-16 always begins with one, little-endian" "fffe$(enc UTF-16LE $'间\n' | hex)" "$out"

# What cannot be read or written is an error that says where, and OUT stays.
# The hint names what decodes the input: GBK for GB 18030 where the system
# has none (Wine).
if [ -n "$wine" ] && ! $wine "${FANJIAN_TEST_HELPER:?}" code-page 54936; then
  gb=GBK
else
  gb=GB18030
fi
printf 'kept' > enc-out.txt
enc BIG5 '乾隆年間' > big5.txt
enc GB18030 '頭髮' > gb.txt
{ printf 'ab'; enc UTF-16LE 'a' | head -c 1; } > odd-16.txt
printf 'a\x81\x20b' > bad-big5.txt
printf 'ok\n頭髮 乙' > head.txt
enc UTF-16LE $'頭髮很長\n' > utf16le.txt
# Characters that print as nothing or as a private glyph, as UTF-8 bytes.
soft_hyphen=$(printf '\xc2\xad') zero_width=$(printf '\xe2\x80\x8b') private_use=$(printf '\xee\x80\x80')
u_f8f8=$(printf '\xef\xa3\xb8') u_f8f5=$(printf '\xef\xa3\xb5')
printf 'a%sb' "$soft_hyphen" > soft-hyphen.txt
printf '乾%s隆' "$zero_width" > zero-width.txt
printf 'a%s' "$u_f8f8" > f8f8.txt
printf 'a%s' "$u_f8f5" > f8f5.txt
printf 'a\xff\n' > ff.txt
printf '\xa4\x40\xa4\xff' > lead-ff.txt
{ head -c 65535 /dev/zero | tr '\0' a; printf '\r\n♁'; } > crlf-64k.txt
printf '%s' "$private_use" > private-use.txt
{ head -c 65533 /dev/zero | tr '\0' a; printf '\x81\x30\x81\x62'; } > gb-64k.txt
{ head -c 65534 /dev/zero | tr '\0' a; printf '\x81\x20'; } > hkscs-64k.txt
while IFS='|' read -r what needs options file message; do
  if [ -n "$wine" ] && { [ "$needs" = hkscs ] || { [ "$needs" = gb18030 ] && [ "$gb" != GB18030 ]; }; }; then
    continue  # the encodings table above has what Windows says
  fi
  # shellcheck disable=SC2086
  err=$(econv $options -o enc-out.txt "$file" 2>&1); rc=$?
  check "errors: $what" "1 fanjian-convert: $file: $message kept" "$rc $err $(cat enc-out.txt)"
done <<CASES
Big5 without -f||plain.txt|big5.txt|not UTF-8 at byte 0 ($gb or Big5? try -f ${gb,,} or -f big5)
GB18030 without -f|||gb.txt|not UTF-8 at byte 1 ($gb? try -f ${gb,,})
UTF-16LE without its mark|||utf16le.txt|not UTF-8 at byte 1 (UTF-16LE? try -f utf-16le)
not Big5||-f big5|bad-big5.txt|not BIG5 at byte 1
0xFF is no Big5||-f big5|ff.txt|not BIG5 at byte 1
0xFF is no GBK||-f gbk|ff.txt|not GBK at byte 1
0xFF after a lead byte||-f big5|lead-ff.txt|not BIG5 at byte 2
GB 18030 cut at the 64 KiB read|gb18030|-f gb18030|gb-64k.txt|not GB18030 at byte 65533
Big5-HKSCS cut at the 64 KiB read|hkscs|-f big5-hkscs|hkscs-64k.txt|not BIG5-HKSCS at byte 65534
UTF-16 of an odd length||-f utf-16le|odd-16.txt|not UTF-16LE at byte 2 (the input ends inside a character)
a character Big5 cannot hold||-t big5|head.txt|cannot write 头 (U+5934) in BIG5: line 2, column 1 of the output
a soft hyphen, which GBK cannot hold||-t gbk|soft-hyphen.txt|cannot write $soft_hyphen (U+00AD) in GBK: line 1, column 2 of the output
a zero-width space, which Big5 cannot hold||-t big5|zero-width.txt|cannot write $zero_width (U+200B) in BIG5: line 1, column 2 of the output
U+F8F8, which would be Big5's 0xFF||-t big5|f8f8.txt|cannot write $u_f8f8 (U+F8F8) in BIG5: line 1, column 2 of the output
U+F8F5, which would be GBK's 0xFF||-t gbk|f8f5.txt|cannot write $u_f8f5 (U+F8F5) in GBK: line 1, column 2 of the output
a private-use character that Big5-HKSCS has not|hkscs|-t big5-hkscs|private-use.txt|cannot write $private_use (U+E000) in BIG5-HKSCS: line 1, column 1 of the output
a CR LF across the 64 KiB read is one line break||-t big5|crlf-64k.txt|cannot write ♁ (U+2641) in BIG5: line 2, column 1 of the output
CASES
# Each -f the hint names reads the input.
for file in big5.txt gb.txt utf16le.txt; do
  hint=$(econv "$file" 2>&1 > /dev/null)
  for from in $(grep -o -- '-f [a-z0-9-]*' <<< "$hint" | cut -c4-); do
    econv -f "$from" "$file" > /dev/null 2>&1; rc=$?
    check "errors: -f $from, as the hint for $file says" 0 "$rc"
  done
done
# What -t writes, -f reads back: the user-defined characters of Big5 and GBK.
for encoding in big5 gbk; do
  out=$(set -o pipefail; printf 'a%s\n' "$private_use" | econv -t "$encoding" | econv -f "$encoding" | hex); rc=$?
  check "errors: U+E000 in $encoding reads back" "0 $(printf 'a%s\n' "$private_use" | hex)" "$rc $out"
done

# OUT's folder cannot take it: the message names OUT and its folder in
# plain words, and nothing is made. Case: OUT, its folder, what is wrong.
while IFS='|' read -r out folder words; do
  err=$(conv -o "$out" a.txt 2>&1); rc=$?
  check "-o $out: OUT and its folder named" "1 fanjian-convert: $out: $(shown_folder "$work/$folder"): $words|" \
    "$rc $err|$(cd "$work" && ls -d nodir 2> /dev/null)"
done <<'CASES'
nodir/x.txt|nodir|no such folder
nodir/sub/x.txt|nodir/sub|no such folder
a.txt/x.txt|a.txt|not a folder
CASES

# The command line's conventions: attached values, shortened long names,
# and bad usage in two lines with exit status 2.
conv -oattached.txt a.txt; conv --out=shortened.txt --tab "$table" a.txt
check "-oFILE and --out=FILE" "干 干" "$(cat attached.txt) $(cat shortened.txt)"
while IFS='|' read -r what arguments message; do
  # shellcheck disable=SC2086
  err=$("$convert" $arguments 2>&1 > /dev/null); rc=$?
  check "usage: $what" "2|fanjian-convert: $message|Try 'fanjian-convert --help'." "$rc|${err//$'\n'/|}"
done <<CASES
an unknown option|--bogus a.txt|unknown option --bogus
an unknown short option|-x a.txt|unknown option -x
-o without its value|a.txt -o|-o needs a value
--from without its value|a.txt --from|--from needs a value
an unknown encoding|-f koi8-r a.txt|unknown encoding 'koi8-r' (known: UTF-8, UTF-16LE, UTF-16BE, UTF-16, GB18030, GBK, BIG5, BIG5-HKSCS)
a value for --help|--help=yes|option --help takes no value
an ambiguous name|--t x a.txt|option --t is ambiguous (--table, --to)
no threads|-j 0 a.txt|invalid number of threads '0' (1 to 1024)
threads that are no number|--jobs=x a.txt|invalid number of threads 'x' (1 to 1024)
too many threads|-j2000 a.txt|invalid number of threads '2000' (1 to 1024)
CASES

# Tables in other encodings than GBK, through the program; an undecodable
# one is an error that says so.
{ printf '\xef\xbb\xbf乾=干\r\n們=们\r\n'; } > table-utf8-bom.txt
printf '乾=干\n們=们\n' > table-utf8.txt
{ printf '\xff\xfe'; enc UTF-16LE $'乾=干\r\n們=们\r\n'; } > table-utf16le.txt
{ printf '\xfe\xff'; enc UTF-16BE $'乾=干\r\n們=们\r\n'; } > table-utf16be.txt
for t in table-utf8-bom.txt table-utf8.txt table-utf16le.txt table-utf16be.txt; do
  out=$(printf '他們很乾' | "$convert" --table "$t"); rc=$?
  check "table $t" "0 他们很干" "$rc $out"
done
# Short tables without a mark whose bytes are valid both as UTF-8 and as
# GBK are read in the encoding an editor saved them in.
printf '頭髮=头发\n國語=国语\n' > table-short-utf8.txt
gbk '頭髮=头发' > table-short-gbk.txt
gbk $'葒=荭\r\n' > table-short-gbk-utf8.txt
for case in "table-short-utf8.txt|頭髮國語|头发国语" "table-short-gbk.txt|頭髮國語|头发國語" "table-short-gbk-utf8.txt|葒|荭"; do
  IFS='|' read -r t text expected <<< "$case"
  out=$(printf '%s' "$text" | "$convert" --table "$t"); rc=$?
  check "table $t" "0 $expected" "$rc $out"
done
{ printf '\xef\xbb\xbf'; gbk '乾=干'; } > table-bad-utf8.txt
{ printf '\xff\xfe'; enc UTF-16LE '乾=干'; printf 'x'; } > table-odd.txt
#     where what                       input status output message / command
case_ both  "undecodable UTF-8 table"  乾    1      "" \
  "fanjian-convert: Cannot read the table \"table-bad-utf8.txt\": not valid UTF-8 at byte 6, after its UTF-8 byte order mark" \
  "$convert" --table table-bad-utf8.txt
case_ both  "undecodable UTF-16 table" 乾    1      "" \
  "fanjian-convert: Cannot read the table \"table-odd.txt\": not valid UTF-16 LE: it has an odd number of bytes" \
  "$convert" --table table-odd.txt

# An input that is the file standard output writes to, with bytes left to
# read, would grow without end: refused before anything is written, as cat
# refuses. Case: the command (its redirections), the name in the message
# ("" when it works), the file's content after it.
printf '年間們\n' > self-original.txt
while IFS='|' read -r command name content; do
  [ -n "$wine" ] && [ "$command" != "${command#*/dev/stdout}" ] && continue  # a POSIX name
  cp self-original.txt self.txt
  err=$(timeout 20 bash -c "\"\$0\" --table \"\$1\" $command" "$convert" "$table" 2>&1); rc=$?
  if [ -n "$name" ]; then expected="1 fanjian-convert: $name: input file is output file"; else expected=0; fi
  check "input is output: $command" "$expected|$content" "$rc${err:+ $err}|$(tr '\n' ' ' < self.txt)"
done <<'CASES'
self.txt >> self.txt|self.txt|年間們 
- < self.txt >> self.txt|standard input|年間們 
a.txt self.txt >> self.txt|self.txt|年間們 干
-o /dev/stdout self.txt >> self.txt|self.txt|年間們 
self.txt 1<> self.txt|self.txt|年間們 
-o self.txt self.txt||年间们 
self.txt > self.txt||
a.txt >> self.txt||年間們 干
CASES


# What POSIX alone has: devices, FIFOs, sockets, links, owners, signals,
# /proc, memory limits. Each group of cases needs set-up of its own.
as_root() { [ "$(id -u)" = 0 ]; }
# Runs a command as an ordinary user: as root, as nobody.
as_user() { if as_root; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
# Runs a command as a second user of no account, for the cases of two users.
stranger() { setpriv --reuid=12345 --regid=12345 --clear-groups "$@"; }
sanitized() { [ "${FANJIAN_SANITIZED:-0}" = 1 ]; }
skip() { echo "SKIP $1"; }

# -o on what is no regular file: written in place, never replaced. Devices
# of our own where mknod works, so that a fault cannot replace /dev's.
special_files() {
  local null=/dev/null full=/dev/full reader
  if mknod "$work/null" c 1 3 2>/dev/null && mknod "$work/full" c 1 7; then null=$work/null full=$work/full; fi
  mkfifo fifo
  ln -s /proc/self/fd/1 stdout-link  # as /dev/stdout is
  printf 'old ' > log.txt
  mkdir folder
  #     where what                         input status output message / command
  case_ linux "-o null device"             -     0      ""     "" conv -o "$null" a.txt
  check "-o null device: still a device" yes "$([ -c "$null" ] && echo yes)"
  case_ linux "-o full device"             -     1      ""     "fanjian-convert: $full: No space left on device" conv -o "$full" a.txt
  check "-o full device: still a device" yes "$([ -c "$full" ] && echo yes)"
  case_ linux "-o - is standard output"    -     0      "干"   "" conv -o - a.txt
  check "-o - is standard output: no file -" no "$([ -e ./- ] && echo yes || echo no)"
  case_ linux "-o /dev/stdout (a pipe)"    -     0      "干"   "" conv -o stdout-link a.txt
  case_ linux "-o /dev/stdout (a file appended to)" - 0 "old 干" "" shows log.txt append_to log.txt conv -o stdout-link a.txt
  case_ linux "-o folder"                  -     1      ""     "fanjian-convert: folder: Is a directory" conv -o folder a.txt
  timeout 10 cat fifo > from-fifo & reader=$!
  timeout 10 "$convert" --table "$table" -o fifo a.txt; rc=$?
  wait "$reader"
  check "-o FIFO: the reader gets the text" "0 干" "$rc $(cat from-fifo)"
  check "-o FIFO: still a FIFO" yes "$([ -p fifo ] && echo yes)"
  if python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket" 2>/dev/null; then
    case_ linux "-o socket: cannot be opened" - 1 "" "fanjian-convert: socket: No such device or address" conv -o socket a.txt
    check "-o socket: still a socket" yes "$([ -S socket ] && echo yes)"
  else skip "-o socket: python3 cannot make a socket here"; fi
}
# append_to FILE COMMAND...: COMMAND with its standard output appended to FILE.
append_to() { local file=$1; shift; "$@" >> "$file"; }

# -o through symbolic links: the file that the link names is replaced and
# the link stays. Case: link, what it points to, the file written.
symbolic_links() {
  mkdir -p sub links
  while IFS='|' read -r link points file; do
    rm -f "$link"; ln -s "$points" "$link"
    if [ "$points" = dangling.txt ]; then rm -f "$file"; else printf 'old' > "$file"; fi
    conv -o "$link" a.txt; rc=$?
    check "-o link $link -> $points: exit, link kept" "0 $points" "$rc $(readlink "$link")"
    check "-o link $link -> $points: target written" "干" "$(cat "$file")"
  done <<CASES
link1.txt|sub/target.txt|sub/target.txt
links/up.txt|../sub/target2.txt|sub/target2.txt
link2.txt|link1.txt|sub/target.txt
link3.txt|$work/sub/abs.txt|sub/abs.txt
links/dangling-link|dangling.txt|links/dangling.txt
CASES
  check "-o links: no temporary file" "" "$(find . -name '*.??????')"
}

# Owner, group and mode are kept (the owner where the program may set it);
# a file with several hard links is replaced, and its other names keep the
# old content.
owners_and_links() {
  if as_root; then
    printf 'old' > owned.txt; chown 65534:65534 owned.txt; chmod 640 owned.txt
    conv -o owned.txt a.txt; rc=$?
    check "-o another user's file: owner, group and mode kept" "0 65534:65534 640" "$rc $(stat -c '%u:%g %a' owned.txt)"
    check "-o another user's file: its owner reads it" "干" "$(as_user cat owned.txt)"
  else skip "-o another user's file: needs root"; fi
  printf 'old' > linked.txt; chmod 604 linked.txt; ln linked.txt other-name.txt
  conv -o linked.txt a.txt; rc=$?
  check "-o hard link: written, mode kept, one link" "0 干 604 1" "$rc $(cat linked.txt) $(stat -c '%a %h' linked.txt)"
  check "-o hard link: the other name keeps the old content" "old" "$(cat other-name.txt)"
}

# A shared folder (sticky and writable by others, as /tmp): root follows no
# link that another user made there and replaces no other user's file, as
# the kernel's protected_symlinks and protected_regular=2 would. The folder's
# owner and the caller may. Case: folder, who makes out.txt in it (a link to
# a root-only file, a dangling link, or a file), the exit, why it is refused,
# the file looked at and its content after.
shared_folders() {
  if as_root; then
    mkdir -m 1777 shared; mkdir -m 0777 open-folder; mkdir -m 1777 own-shared; chown 12345 own-shared
    mkdir group-shared; chgrp 12345 group-shared; chmod 1770 group-shared
    while IFS='|' read -r folder maker kind rc_expected reason file content; do
      printf 'secret' > root-only.txt; chmod 600 root-only.txt; rm -f chosen.txt "$folder/out.txt"
      case "$kind" in
        link) make=(ln -s "$work/root-only.txt" "$folder/out.txt") ;;
        dangling) make=(ln -s "$work/chosen.txt" "$folder/out.txt") ;;
        file) make=(sh -c 'printf mine > "$0"' "$folder/out.txt") ;;
      esac
      if [ "$maker" = 12345 ]; then stranger "${make[@]}"; else "${make[@]}"; fi
      err=$(printf '乾' | conv -o "$folder/out.txt" 2>&1); rc=$?
      case "$reason" in
        link) expected="fanjian-convert: $folder/out.txt: Permission denied (a link that another user made in a shared folder is not followed)" ;;
        file) expected="fanjian-convert: $folder/out.txt: Permission denied (a file of another user in a shared folder is not replaced)" ;;
        *) expected="" ;;
      esac
      check "-o in a shared folder: $kind by $maker in $folder" "$rc_expected $expected|$content" \
        "$rc $err|$(cat "$file" 2> /dev/null || echo missing)"
    done <<'CASES'
shared|12345|link|1|link|root-only.txt|secret
shared|12345|dangling|1|link|chosen.txt|missing
shared|12345|file|1|file|shared/out.txt|mine
group-shared|12345|file|1|file|group-shared/out.txt|mine
shared|0|link|0||root-only.txt|干
shared|0|dangling|0||chosen.txt|干
own-shared|12345|link|0||root-only.txt|干
own-shared|12345|file|0||own-shared/out.txt|干
open-folder|12345|link|0||root-only.txt|干
CASES
    check "-o in a shared folder: the stranger's file stays theirs" "12345" "$(stat -c %u group-shared/out.txt)"
    check "-o in a shared folder: no temporary file" "" "$(find shared group-shared own-shared open-folder -name 'out.txt.*')"
  else skip "-o in a shared folder: needs root for a second user"; fi
}

# In a sticky folder the kernel lets only a file's owner and the folder's
# rename over it: another user hears so, and why, before anything is
# converted (the input, a FIFO that no one writes, is never opened), and
# nothing is left behind. Case: the folder's owner and the file's (user: the
# one who runs it, nobody), the exit and message, or the content written.
sticky_folders() {
  if as_root; then
    mkfifo never-written; chmod 644 never-written
    while IFS='|' read -r folder_owner file_owner expected; do
      rm -rf sticky; mkdir -m 1777 sticky; chown "$folder_owner" sticky
      printf 'mine' > sticky/out.txt; chmod 666 sticky/out.txt; chown "$file_owner" sticky/out.txt
      input=a.txt; [ "${expected%% *}" = 1 ] && input=never-written
      err=$(timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$convert" --table "$table" -o sticky/out.txt "$input" 2>&1); rc=$?
      check "-o in a sticky folder of $folder_owner over a file of $file_owner, as nobody" "$expected" \
        "$rc${err:+ $err} $(cat sticky/out.txt)$(find sticky -name 'out.txt.*')"
    done <<'CASES'
12345|12345|1 fanjian-convert: sticky/out.txt: Operation not permitted (in a sticky folder, only the file's owner or the folder's owner may replace it) mine
0|12345|1 fanjian-convert: sticky/out.txt: Permission denied (a file of another user in a shared folder is not replaced) mine
65534|12345|1 fanjian-convert: sticky/out.txt: Permission denied (a file of another user in a shared folder is not replaced) mine
12345|65534|0 干
CASES
  else skip "-o in a sticky folder as another user: needs root for the users"; fi
}

# An OUT that the program's user may not write is refused, as writing it in
# place would be, even where its folder is writable; root may write any.
# Case: mode, owner (user: the one who runs it), the result.
unwritable_files() {
  mkdir -m 777 protected
  while IFS='|' read -r mode owner expected; do
    rm -f protected/out.txt; printf 'old' > protected/out.txt; chmod "$mode" protected/out.txt
    if [ "$owner" = root ]; then
      as_root || { skip "-o on a file of mode $mode as root: needs root"; continue; }
      err=$(conv -o protected/out.txt a.txt 2>&1); rc=$?
    else
      as_root && chown 65534:65534 protected/out.txt
      err=$(as_user "$convert" --table "$table" -o protected/out.txt a.txt 2>&1); rc=$?
    fi
    check "-o on a file of mode $mode, owned by $owner" "$expected" "$rc ${err:+$err }$(cat protected/out.txt) $(stat -c %a protected/out.txt)"
  done <<'CASES'
444|user|1 fanjian-convert: protected/out.txt: Permission denied old 444
555|user|1 fanjian-convert: protected/out.txt: Permission denied old 555
644|user|0 干 644
444|root|0 干 444
CASES
  if as_root; then
    printf 'old' > protected/root-file.txt; chmod 644 protected/root-file.txt
    err=$(as_user "$convert" --table "$table" -o protected/root-file.txt a.txt 2>&1); rc=$?
    check "-o on root's file by another user" "1 fanjian-convert: protected/root-file.txt: Permission denied old" \
      "$rc $err $(cat protected/root-file.txt)"
  fi
}

# The new file keeps the old one's access control list, extended attributes
# and mode bits exactly: a user the list lets write still may, and the
# group gains nothing.
access_lists() {
  printf 'old' > acl.txt; chmod 640 acl.txt
  if setfacl -m u:12345:rw acl.txt 2> /dev/null && setfattr -n user.note -v kept acl.txt 2> /dev/null; then
    before="$(getfacl -cp acl.txt 2> /dev/null | tr '\n' ' ')$(stat -c %a acl.txt)"
    conv -o acl.txt a.txt; rc=$?
    check "-o keeps the ACL, the mode and extended attributes" "0 $before kept 干" \
      "$rc $(getfacl -cp acl.txt 2> /dev/null | tr '\n' ' ')$(stat -c %a acl.txt) $(getfattr --only-values -n user.note acl.txt 2> /dev/null) $(cat acl.txt)"
    if as_root; then
      setpriv --reuid=12345 --regid=12345 --clear-groups sh -c 'printf new > acl.txt' 2> /dev/null
      check "-o keeps the ACL: its user still writes" "new" "$(cat acl.txt)"
    fi
  else skip "-o keeps the ACL and extended attributes: setfacl or setfattr fails here"; fi
}

# After the rename, OUT's folder is synced, so that a power cut cannot bring
# the old OUT back: the folder is opened and that descriptor fsync'ed.
folder_sync() {
  if strace -o /dev/null true 2> /dev/null; then
    # LeakSanitizer cannot run under ptrace: a sanitized build traces without it.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -e trace=rename,renameat,renameat2,openat,open,fsync -o trace.txt "$convert" --table "$table" -o synced.txt a.txt
    synced=$(awk '/rename.*synced\.txt.*= 0$/ { renamed = 1; next }
      renamed && /O_DIRECTORY/ && match($0, /= [0-9]+$/) { fd = substr($0, RSTART + 2); next }
      renamed && fd != "" && index($0, "fsync(" fd ")") && /= 0$/ { print "synced"; exit }' trace.txt)
    check "-o syncs OUT's folder after the rename" "synced 干" "$synced $(cat synced.txt)"
  else skip "-o syncs OUT's folder: strace cannot trace here"; fi
}

# A large OUT goes to the disk while the program converts (sync_file_range,
# range after range of the new file, from its start, with no gap), and yet
# stays atomic and durable: while the input still comes, OUT holds its old
# text although ranges have been written back; at the end it holds the whole
# result, and the new file is fsync'ed after its last range and before the
# rename. The input comes through a FIFO in two parts, 32 and 8 MB.
write_back() {
  if strace -o /dev/null true 2> /dev/null; then
    perl -e 'print "乾\n" x 10_000_000' > big.txt
    conv big.txt > big-expected.txt
    printf 'old' > big-out.txt
    mkfifo big-in
    exec 3<>big-in
    # LeakSanitizer cannot run under ptrace: a sanitized build traces without it.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -e trace=openat,sync_file_range,fsync,rename,renameat,renameat2 -o big-trace.txt \
      "$convert" --table "$table" -o big-out.txt < big-in 3>&- & pid=$!
    timeout 60 head -c 32000000 big.txt >&3  # bounded: a converter that died reads nothing
    # Two ranges handed over (the second call waits for the first): 16 MB out.
    waited=no
    for _ in $(seq 300); do
      grep -q 'sync_file_range(.*WAIT_AFTER' big-trace.txt 2> /dev/null && { waited=yes; break; }
      sleep 0.1
    done
    check "-o on 40 MB: ranges written back while the input still comes" yes "$waited"
    check "-o on 40 MB: OUT keeps its old text meanwhile" old "$(cat big-out.txt)"
    timeout 60 tail -c +32000001 big.txt >&3; exec 3>&-
    wait "$pid"; rc=$?
    check "-o on 40 MB: exit, and OUT is the whole result" "0 same" "$rc $(cmp -s big-out.txt big-expected.txt && echo same)"
    # The ranges of the new file (the O_TMPFILE or the fallback's descriptor):
    # each one that starts a write-back begins where the one before ended.
    order=$(awk '
      /O_TMPFILE|big-out\.txt\./ && /O_WRONLY|O_RDWR/ && match($0, /= [0-9]+$/) { fd = substr($0, RSTART + 2); next }
      fd != "" && index($0, "sync_file_range(" fd ", ") && /= 0$/ {
        split(substr($0, index($0, "sync_file_range(")), a, /[(, ]+/)
        if ($0 !~ /WAIT_AFTER/) { if (a[3] != end) gap = 1; end = a[3] + a[4]; ranges++ }
        next
      }
      fd != "" && index($0, "fsync(" fd ")") && /= 0$/ { if (ranges > 0) synced = 1; next }
      /rename/ && /big-out\.txt/ && /= 0$/ { renamed = synced }
      END {
        count = ranges >= 3 ? "3 or more" : ranges + 0
        printf "%s ranges, %s, %s", count, (gap ? "a gap" : "no gap"),
          (renamed ? "fsync then rename" : "no fsync between the last range and the rename")
      }' end=0 big-trace.txt)
    check "-o on 40 MB: written back in order, then fsync'ed, then renamed" \
      "3 or more ranges, no gap, fsync then rename" "$order"
    rm -f big.txt big-expected.txt big-out.txt big-in big-trace.txt
  else skip "-o writes a large OUT back while converting: strace cannot trace here"; fi
}

# A closed standard input is an error, and OUT stays; a closed standard
# output too. No file of the program's takes their numbers.
without_input() { "$@" <&-; }
without_output() { "$@" >&-; }
closed_streams() {
  printf 'old' > kept.txt
  #     where what                                  input status output message / command
  case_ linux "closed standard input"               -     1      "old"  "fanjian-convert: standard input: Bad file descriptor" \
    shows kept.txt without_input conv -o kept.txt
  case_ linux "closed standard input, a named file" -     0      "干"   "" shows kept.txt without_input conv -o kept.txt a.txt
  case_ linux "closed standard output"              -     1      ""     "fanjian-convert: standard output: Bad file descriptor" \
    without_output conv a.txt
}

# The temporary file of -o has no name until it is whole (where the file
# system can make such a file), so a kill leaves nothing behind. Whether
# the program holds it open: a file of OUT's folder (OUT relative to $work)
# open for writing, not its input.
holds_temporary() {
  local folder=$work
  case "$2" in */*) folder=$work/${2%/*} ;; esac
  for fd in /proc/"$1"/fd/*; do
    [ "${fd##*/}" = 0 ] && continue
    case "$(readlink "$fd")" in "$folder/#"*" (deleted)"|"$work/$2".*) return 0 ;; esac
  done
  return 1
}
wait_for_temporary() { for _ in $(seq 100); do holds_temporary "$1" "$2" && return 0; sleep 0.1; done; return 1; }
unnamed_files() { python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))' "$1" 2> /dev/null; }


# SIGINT, SIGTERM, SIGHUP (the terminal closed), SIGQUIT or SIGKILL while -o
# waits for input: no temporary file stays, OUT stays, and the program dies
# by the signal. (A background command of a script starts with SIGINT
# ignored; env gives it back its default. No core file for SIGQUIT.)
signals() {
  mkfifo slow
  exec 3<>slow
  for signal in INT TERM HUP QUIT KILL; do
    printf 'old' > signalled.txt
    (ulimit -c 0; exec env --default-signal=INT,QUIT "$convert" --table "$table" -o signalled.txt < slow) & pid=$!
    check "SIG$signal: temporary file made" yes "$(wait_for_temporary "$pid" signalled.txt && echo yes)"
    kill -s "$signal" "$pid"; wait "$pid" 2> /dev/null; rc=$?
    if [ "$signal" = KILL ] && ! unnamed_files "$work"; then
      skip "SIGKILL leaves no temporary file: the file system here has no unnamed files (O_TMPFILE)"
      rm -f signalled.txt.*; continue
    fi
    check "SIG$signal: dies by it, OUT kept, temporary file gone" "$((128 + $(kill -l "$signal"))) old " \
      "$rc $(cat signalled.txt) $(find . -name 'signalled.txt.*')"
  done
  exec 3>&-
}

# A file put at OUT's name while the program converts (OUT missing when it
# started) is replaced only where one found there at the start would be:
# not another user's in a shared folder, nor, for a user the kernel would
# refuse, in a sticky one; the message says what happened, and that file
# stays as it was. Case: the folder's owner, who runs the program (user:
# nobody), who puts out.txt there meanwhile, the exit and message or content.
files_put_meanwhile() {
  if as_root; then
    mkfifo late
    while IFS='|' read -r folder_owner runner maker expected; do
      rm -rf late-folder; mkdir -m 1777 late-folder; chown "$folder_owner" late-folder
      run=(env); [ "$runner" = user ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      exec 3<>late
      "${run[@]}" "$convert" --table "$table" -o late-folder/out.txt < late > late-err.txt 2>&1 3>&- & pid=$!
      if wait_for_temporary "$pid" late-folder/out.txt; then
        if [ "$maker" = 12345 ]; then stranger sh -c 'printf mine > late-folder/out.txt'
        else printf 'mine' > late-folder/out.txt; fi
      fi
      printf '乾' >&3; exec 3>&-
      wait "$pid"; rc=$?
      check "-o into a sticky folder of $folder_owner as $runner, out.txt made by $maker meanwhile" "$expected" \
        "$rc $(cat late-err.txt) $(cat late-folder/out.txt)$(find late-folder -name 'out.txt.*')"
    done <<'CASES'
0|root|12345|1 fanjian-convert: late-folder/out.txt: Permission denied (another user put a file at this name in a shared folder during the conversion; that file is not replaced) mine
12345|user|12345|1 fanjian-convert: late-folder/out.txt: Operation not permitted (another user put a file at this name in a sticky folder during the conversion; only its owner or the folder's owner may replace it) mine
0|root|0|0  干
CASES

    # The race itself: while root converts a secret (mode 600, with umask 077)
    # into a shared folder, another user keeps making a mode-666 file at OUT's
    # name and removing it again. However the two meet, root's output is never
    # that user's nor readable by others: it is refused, or root's own file of
    # mode 600.
    printf '乾 secret' > secret.txt; chmod 600 secret.txt
    mkdir -m 1777 race
    cat > stranger-loop.pl <<'PERL'
use Fcntl;
my ($path, $ready, $stop) = @ARGV;
umask 0;
until (-e $stop) {
  sysopen(my $file, $path, O_CREAT | O_EXCL | O_WRONLY, 0666) or next;
  my $made = (stat $file)[1];
  close $file;
  open(my $flag, '>', $ready) and close $flag unless -e $ready;
  # Its own empty file only: a file of root's output stays to be looked at.
  my @now = lstat $path;
  unlink $path if @now && $now[1] == $made && $now[7] == 0;
}
PERL
    stranger perl stranger-loop.pl race/r race/ready race/stop & loop=$!
    for _ in $(seq 100); do [ -e race/ready ] && break; sleep 0.1; done
    check "the race: the other user's loop runs" yes "$([ -e race/ready ] && echo yes)"
    exposed=0 refused=0 written=0
    for _ in $(seq 200); do
      rm -f race/r
      err=$( (umask 077; exec "$convert" --table "$table" -o race/r secret.txt) 2>&1 ); rc=$?
      if [ "$(cat race/r 2> /dev/null)" = '干 secret' ]; then
        [ "$(stat -c '%u %a' race/r)" = '0 600' ] && written=$((written + 1)) || exposed=$((exposed + 1))
      elif [ "$rc" = 1 ] && [[ $err == "fanjian-convert: race/r: Permission denied ("*" not replaced)" ]]; then
        refused=$((refused + 1))
      else
        exposed=$((exposed + 1)); echo "the race: rc $rc, $err, $(stat -c '%u %a' race/r 2>&1)"
      fi
    done
    touch race/stop; wait "$loop"
    echo "the race: $written written, $refused refused"
    check "the race: root's output never the other user's, nor readable by others" "0 200 " \
      "$exposed $((written + refused)) $(find race -name 'r.*')"
  else skip "-o and a file put at OUT's name meanwhile: needs root for a second user"; fi
}

# SIGKILL at points all through a -o of 20 MB: OUT is always the old or
# the new text, never torn, and nothing is left behind.
kill_while_writing() {
  if unnamed_files "$work"; then
    for _ in $(seq 20); do printf '乾隆年間他們%.0s\n' $(seq 1000); done > big-piece.txt
    for _ in $(seq 52); do cat big-piece.txt; done > big-input.txt; rm big-piece.txt
    conv big-input.txt > big-new.txt
    printf 'old' > killed.txt
    torn=0
    # The delays are where the kill falls, not waits: the case is about the
    # moments themselves.
    for delay in 0.001 0.005 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.1 0.12 0.15; do
      "$convert" --table "$table" -o killed.txt big-input.txt & pid=$!
      sleep "$delay"; kill -KILL "$pid" 2> /dev/null; wait "$pid" 2> /dev/null
      { [ "$(cat killed.txt)" = old ] || cmp -s killed.txt big-new.txt; } || torn=$((torn + 1))
      printf 'old' > killed.txt
    done
    check "SIGKILL while writing: OUT whole every time, no temporary file" "0 " "$torn $(find . -name 'killed.txt.*')"
  else skip "SIGKILL while writing: the file system here has no unnamed files (O_TMPFILE)"; fi
}

# A file size limit (ulimit -f) makes the write fail with EFBIG instead of
# killing the program: the usual error, OUT kept, no temporary file.
size_limited() { (ulimit -f 64; exec "$@"); }
size_limit() {
  head -c $((1 << 20)) /dev/zero | tr '\0' x > mega.txt
  printf 'old' > limited.txt
  case_ linux "-o past ulimit -f" - 1 "old" "fanjian-convert: limited.txt: File too large" \
    shows limited.txt size_limited "$convert" --table "$table" -o limited.txt mega.txt
  check "-o past ulimit -f: no temporary file" "" "$(find . -name 'limited.txt.*')"
}

# Long OUT names: the temporary name is cut to fit the folder's limit.
long_names() {
  for name in "$(printf 'n%.0s' $(seq 246)).txt" "$(printf 'n%.0s' $(seq 251)).txt" "$(printf '國%.0s' $(seq 85))"; do
    conv -o "$name" a.txt; rc=$?
    check "-o a name of $(printf %s "$name" | wc -c) bytes" "0 干" "$rc $(cat "$name")"
  done
  check "long names: no temporary file" "" "$(find . -name '*.??????')"
}

# OUT writable, its folder not: a message naming OUT and its folder, OUT kept.
unwritable_folder() {
  mkdir locked; printf 'old' > locked/out.txt; chmod 666 locked/out.txt
  if as_root; then chmod 755 locked; else chmod 555 locked; fi
  case_ linux "-o in a folder that cannot be written" - 1 "old" \
    "fanjian-convert: locked/out.txt: cannot write in the folder $work/locked: Permission denied" \
    shows locked/out.txt as_user "$convert" --table "$table" -o locked/out.txt a.txt
  chmod 755 locked
}

# No /proc: a clear message when the table is looked for next to the program;
# -o still gives the new file the access control list and extended
# attributes of the file it replaces, read through OUT's name.
without_proc() {
  if sanitized; then skip "no /proc: the sanitizers need /proc"
  elif ! unshare -rm true 2>/dev/null; then skip "no /proc: unshare cannot make a mount namespace here"
  else
    without_proc() { unshare -rm sh -c 'mount -t tmpfs none /proc && exec "$0" "$@"' "$@"; }
    err=$(echo x | without_proc "$work/bin/fanjian-convert" 2>&1); rc=$?
    check "no /proc" \
      "1 fanjian-convert: Cannot find the folder of this program (/proc/self/exe): No such file or directory" "$rc $err"
    printf 'old' > no-proc.txt; chmod 640 no-proc.txt
    # A group that the namespace maps: its own root's.
    if setfacl -m g:0:rw no-proc.txt 2> /dev/null && setfattr -n user.note -v kept no-proc.txt 2> /dev/null; then
      before=$(getfacl -cp no-proc.txt 2> /dev/null | tr '\n' ' ')
      without_proc "$convert" --table "$table" -o no-proc.txt a.txt; rc=$?
      check "no /proc: -o keeps the ACL and extended attributes" "0 $before kept 干" \
        "$rc $(getfacl -cp no-proc.txt 2> /dev/null | tr '\n' ' ') $(getfattr --only-values -n user.note no-proc.txt 2> /dev/null) $(cat no-proc.txt)"
    else skip "no /proc: -o keeps the ACL: setfacl or setfattr fails here"; fi
  fi
}

# Out of memory; and memory stays bounded whatever the values' sizes: a
# 4 MB value matched 100 times in 300 bytes gives 400 MB of output.
memory_limits() {
  if ! sanitized; then
    # A table's text ends at its first zero byte: 2 GB that are one entry and
    # then zeros are read in a moment, in little memory.
    printf '乾=干' | iconv -f UTF-8 -t GBK > zero-table.txt; truncate -s 2G zero-table.txt
    out=$( (ulimit -v 300000; exec "$convert" --table zero-table.txt a.txt) 2>&1 ); rc=$?
    check "a table of one entry and 2 GB of zeros" "0 干" "$rc $out"
    # A table larger than memory: the message names it.
    head -c $((400 << 20)) /dev/zero | tr '\0' x > huge-table.txt
    err=$( (ulimit -v 300000; exec "$convert" --table huge-table.txt a.txt) 2>&1 ); rc=$?
    check "out of memory" "1 fanjian-convert: Cannot read file \"$work/huge-table.txt\". Out of memory" "$rc $err"
    rm huge-table.txt zero-table.txt
    limit="ulimit -v 400000"
  else skip "out of memory, bounded memory: a sanitizer cannot run under ulimit -v"; limit=:; fi
  { gbk '們='; head -c $((4 << 20)) /dev/zero | tr '\0' v; } > long-value.txt
  printf '們%.0s' $(seq 100) > matches.txt
  out=$( ($limit; exec "$convert" --table long-value.txt matches.txt) | wc -c ); rc=$?
  check "a long value matched 100 times, in bounded memory" "0 $((100 << 22))" "$rc $out"
}


applies linux && chmod 755 "$work"  # for the cases run as another user
#     where function
suite linux special_files
suite linux symbolic_links
suite linux owners_and_links
suite linux shared_folders
suite linux sticky_folders
suite linux unwritable_files
suite linux access_lists
suite linux folder_sync
suite linux write_back
suite linux closed_streams
suite linux signals
suite linux files_put_meanwhile
suite linux kill_while_writing
suite linux size_limit
suite linux long_names
suite linux unwritable_folder
suite linux without_proc
suite linux memory_limits



# A slow pipe is converted line by line: each line is written when the
# input waits for the next, on one thread or on several.
wait_for() { for _ in $(seq 100); do [ "$(cat "$1")" == "$2" ] && return; sleep 0.1; done; }
for jobs in "-j 1" "-j 4"; do
  rm -f tail; mkfifo tail
  exec 4<>tail
  # shellcheck disable=SC2086
  conv $jobs < tail > tail-out.txt 4>&- & pid=$!
  printf '們\n' >&4; wait_for tail-out.txt '们'
  check "slow pipe, $jobs: the first line at once" "们" "$(cat tail-out.txt)"
  printf '乾\n' >&4; wait_for tail-out.txt $'们\n干'
  check "slow pipe, $jobs: the second line at once" $'们\n干' "$(cat tail-out.txt)"
  exec 4>&-
  wait "$pid"; rc=$?
  check "slow pipe, $jobs: exit" 0 "$rc"
done

# Threads: a large input is converted in pieces on several threads, to the
# bytes, the errors and the exit status of one thread, in every encoding.
# Lines of every length modulo four, a name at the very end ('們@'), and
# Big5's characters only, so that Big5 can hold the input and the output
# (and GBK: GB18030 where the system has it, as above).
awk 'BEGIN { split("a|ab|乾|乾們", head, "|")
  for (i = 0; i < 40000; i++) printf "%s乾隆年間他們很乾 第%d行%s", head[1 + i % 4], i, (i % 3 ? "\r\n" : "\n") }' > big.txt
printf '們' >> big.txt
{ printf '們=们\r\n'; printf '乾=干\r\n乾隆=乾隆\r\n們@=X\r\n'; } > threads-table.txt
tconv() { "$convert" --table threads-table.txt "$@"; }
enc UTF-16LE "$(cat big.txt)" > big-16le.txt
{ printf '\xfe\xff'; enc UTF-16BE "$(cat big.txt)"; } > big-16be-bom.txt
enc BIG5 "$(cat big.txt)" > big-big5.txt
enc "$gb" "$(cat big.txt)" > big-gb.txt
# UTF-16 whose units hold a line feed's byte beside a zero byte across two
# characters (ੁ U+0A41 and 一 U+4E00: 41 0A 00 4E in LE, 4E 00 0A 41 in
# BE), which is no line feed.
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "ੁ一ੁ一們 %d\r\n一ੁ乾\n", i }' > fake-lf.txt
enc UTF-16LE "$(cat fake-lf.txt)" > fake-lf-16le.txt
{ printf '\xfe\xff'; enc UTF-16BE "$(cat fake-lf.txt)"; } > fake-lf-16be-bom.txt
while IFS='|' read -r what options file; do
  # shellcheck disable=SC2086
  tconv -j 1 $options $file > one.out 2> one.err; one_rc=$?
  # shellcheck disable=SC2086
  tconv -j 4 $options $file > four.out 2> four.err; four_rc=$?
  # shellcheck disable=SC2086
  tconv $options $file > default.out 2>&1; default_rc=$?
  check "threads: $what" "0 0 0 same same" \
    "$one_rc $four_rc $default_rc $(cmp -s one.out four.out && echo same) $(cmp -s one.out default.out && echo same)"
  check "threads: $what, no message" "" "$(cat one.err four.err)"
done <<CASES
UTF-8||big.txt
several inputs||big.txt a.txt big.txt
UTF-16LE in|-f utf-16le|big-16le.txt
UTF-16BE in by its mark||big-16be-bom.txt
Big5 in|-f big5|big-big5.txt
$gb in, UTF-16BE out|-f $gb -t utf-16be|big-gb.txt
$gb out, -o|-t $gb -o /dev/stdout|big.txt
Big5 in, UTF-16LE out|-f big5 -t utf-16le|big-big5.txt
UTF-16LE in, GBK out|-f utf-16le -t gbk|big-16le.txt
UTF-16LE, line feeds' bytes in other units|-f utf-16le -t utf-16be|fake-lf-16le.txt
UTF-16BE by its mark, line feeds' bytes in other units|-t utf-8|fake-lf-16be-bom.txt
CASES
check "threads: the end's name matched once, at the very end" "X" "$(tconv big.txt | tail -c 1)"

# Errors late in a large input: the same message, place and status, and
# nothing written from after them.
{ head -n 30000 big.txt; printf 'x\xff\n'; cat big.txt; } > big-bad.txt
{ head -n 30000 big.txt | sed 's/們//g'; printf '們\n'; cat big.txt; } > big-late.txt
# The same in other encodings: a byte that is no GBK, a lone surrogate, and
# a character that Big5 cannot hold after lines of CR LF in GB 18030 input.
{ head -n 30000 big.txt | iconv -f UTF-8 -t GBK; printf 'x\xff\n'; iconv -f UTF-8 -t GBK < big.txt; } > big-bad-gbk.txt
{ head -n 30000 big.txt | iconv -f UTF-8 -t UTF-16LE; printf 'x\0\0\xdc\n\0'; iconv -f UTF-8 -t UTF-16LE < big.txt; } > big-bad-16le.txt
iconv -f UTF-8 -t "$gb" < big-late.txt > big-late-gb.txt
iconv -f UTF-8 -t UTF-16BE < big-late.txt > big-late-16be.txt
while IFS='|' read -r what options file; do
  # shellcheck disable=SC2086
  tconv -j 1 $options $file > one.out 2> one.err; one_rc=$?
  # shellcheck disable=SC2086
  tconv -j 4 $options $file > four.out 2> four.err; four_rc=$?
  check "threads: $what" "1 1 $(cat one.err)" "$one_rc $four_rc $(cat four.err)"
  check "threads: $what, nothing from after it" "yes" \
    "$([ "$(wc -c < four.out)" -le "$(head -n 30000 big.txt | wc -c)" ] && echo yes)"
done <<CASES
invalid UTF-8|big-bad.txt
a character that Big5 cannot hold|-t big5|big-late.txt
invalid GBK|-f gbk|big-bad-gbk.txt
a lone surrogate in UTF-16LE|-f utf-16le|big-bad-16le.txt
$gb in, a character that Big5 cannot hold|-f $gb -t big5|big-late-gb.txt
UTF-16BE in, a character that Big5 cannot hold|-f utf-16be -t big5|big-late-16be.txt
CASES
printf 'kept' > threads-out.txt
tconv -j 4 -o threads-out.txt big.txt big-bad.txt 2> /dev/null; rc=$?
check "threads: -o is left as it was after an error" "1 kept" "$rc $(cat threads-out.txt)"


finish
