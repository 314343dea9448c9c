#!/usr/bin/env bash
# scripts/make-table: the table it writes, and the converter with that table.
set -u
make_table=${MAKE_TABLE:?}
convert=${FANJIAN_CONVERT:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"

umask 022
mkdir "$work/bin"
table=$work/bin/Big5_GB.txt
report=$("$make_table" "$table" 2>&1); rc=$?
check "exit" 0 "$rc"
[ -f "$table" ] || { echo "FAIL no table written"; echo "$report"; exit 1; }
lines=$(tr -cd '\n' < "$table" | wc -c)
check "reports the entries it wrote" "make-table: wrote $lines entries to $table" "$(head -n 1 <<< "$report")"
check "reports what it left out" 1 "$(grep -cE '^make-table: left out [0-9]+: [0-9]+ with names longer than four characters, [0-9]+ not held exactly by GBK' <<< "$report")"
check "readable like any new file" 644 "$(stat -c %a "$table")"
[ "$lines" -gt 1000 ] || { failed=$((failed + 1)); echo "FAIL only $lines entries"; }

# GBK: decodes, and encodes back to the same bytes.
iconv -f CP936 -t UTF-8 "$table" > "$work/table.utf8"; rc=$?
check "valid GBK" 0 "$rc"
check "GBK round trip" "" "$(iconv -f UTF-8 -t CP936 "$work/table.utf8" | cmp - "$table" 2>&1)"

# Every line ends in CR LF, with no other CR or LF.
check "CR LF line breaks" "" "$(perl -ne 'print "line $.\n" unless /\A[^\r\n]*\r\n\z/' "$table" | head -3)"

# name=value lines, names of one to four UTF-16 code units, phrases before
# the single characters.
check "entries" "" "$(perl -CSD -ne '
  chomp; s/\r\z//;
  my ($name, $value) = /\A([^=]+)=(.*)\z/ or do { print "line $.: no name=value\n"; next };
  my $units = length($name) + (() = $name =~ /[^\x{0}-\x{FFFF}]/g);
  print "line $.: $name is $units long\n" if $units > 4;
  if ($units == 1) { $first_single //= $. } elsif (defined $first_single) { print "line $.: phrase $name after the single characters\n" }
' "$work/table.utf8" | head -3)"
phrase_line=$(grep -n -m1 -x $'乾隆年間=乾隆年间\r' "$work/table.utf8" | cut -d: -f1)
single_line=$(grep -n -m1 -x $'乾=干\r' "$work/table.utf8" | cut -d: -f1)
check "the phrase 乾隆年間 is there" 1 "$([ -n "$phrase_line" ] && echo 1)"
check "乾 is there" 1 "$([ -n "$single_line" ] && echo 1)"
check "乾隆年間 comes before 乾" 1 "$([ -n "$phrase_line" ] && [ -n "$single_line" ] && [ "$phrase_line" -lt "$single_line" ] && echo 1)"

# The converter with this table converts as opencc -c t2s does.
text=$'乾隆年間\n頭髮\n'
expected=$(printf '%s' "$text" | opencc -c t2s)
check "opencc's own result" $'乾隆年间\n头发' "$expected"
check "fanjian-convert as opencc" "$expected" "$(printf '%s' "$text" | "$convert" --table "$table")"
cp "$convert" "$work/bin/"
check "the table next to fanjian-convert" "$expected" "$(printf '%s' "$text" | "$work/bin/fanjian-convert")"

# An existing table stays unless --force; no temporary file is left behind.
cp "$table" "$work/before"
printf 'x=y\r\n' > "$table"
err=$("$make_table" "$table" 2>&1); rc=$?
check "refuses to replace" 1 "$rc"
check "refusal message" "make-table: $table exists; use --force to replace it" "$err"
check "table kept" "x=y" "$(tr -d '\r' < "$table")"
"$make_table" --force "$table" > /dev/null 2>&1; rc=$?
check "--force exit" 0 "$rc"
check "--force replaces" "" "$(cmp "$table" "$work/before" 2>&1)"
check "no temporary files" "Big5_GB.txt fanjian-convert" "$(ls -A "$work/bin" | tr '\n' ' ' | sed 's/ $//')"

# A folder that does not exist yet is made.
"$make_table" "$work/new/folder/Big5_GB.txt" > /dev/null 2>&1; rc=$?
check "new folder exit" 0 "$rc"
check "new folder table" "" "$(cmp "$work/new/folder/Big5_GB.txt" "$work/before" 2>&1)"

finish
