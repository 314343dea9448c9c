#!/usr/bin/env bash
# The Windows zip as CPack makes it from the install rules: one top folder
# fanjian-<version>-windows-x64/ with the two programs, the starter table,
# the read-me and the licences; unpacked, the converter finds its table and
# converts.
# Environment: FANJIAN_CPACK_CONFIG (the build's CPackConfig.cmake),
# FANJIAN_WINE, FANJIAN_VERSION, FANJIAN_SOURCE_DIR.
set -u
config=${FANJIAN_CPACK_CONFIG:?}
wine=${FANJIAN_WINE:?}
version=${FANJIAN_VERSION:?}
source_dir=${FANJIAN_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/shipped_table.sh"

cpack -G ZIP --config "$config" -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; finish; exit; }
top=fanjian-$version-windows-x64
zip=$work/out/$top.zip
check "the zip's name" "$top.zip" "$(cd "$work/out" && echo *.zip)"

tables="tables/hk2s.txt tables/s2t.txt tables/t2s.txt tables/tw2s.txt tables/tw2sp.txt"
expected="Big5_GB.txt LICENSE.txt README.txt THIRD-PARTY.txt fanjian-convert.exe fanjian.exe $tables "
listing=$(cmake -E tar tf "$zip" | LC_ALL=C sort)
check "one top folder" "$top/" "$(sed 's|/.*|/|' <<< "$listing" | LC_ALL=C sort -u | tr -d '\n')"
check "the files in it" "$expected" "$(grep -v '/$' <<< "$listing" | sed "s|^$top/||" | LC_ALL=C sort | tr '\n' ' ')"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folder=$work/unpacked/$top
readme=$(tr -d '\r' < "$folder/README.txt")
for file in ${expected/$tables/}; do
  grep -q "^$file " <<< "$readme" && pass "the read-me names $file" || fail "the read-me does not name $file"
done
grep -q '^tables\\  ' <<< "$readme" && pass "the read-me names tables\\" || fail "the read-me does not name tables\\"
grep -q 'Extract all files first' <<< "$readme" && pass "the read-me: extract first" || fail "the read-me: extract first"
grep -q 'PowerShell: pass the files by name and write the result with -o' <<< "$readme" &&
  pass "the read-me: PowerShell" || fail "the read-me: PowerShell"

# Every text as Notepad reads it right on any Windows: a byte order mark
# and CR LF line breaks only; its words those of its source.
bom=$'\xEF\xBB\xBF'
for pair in README.txt:src/win32/README.txt LICENSE.txt:LICENSE THIRD-PARTY.txt:THIRD-PARTY.txt; do
  file=${pair%%:*} source=$source_dir/${pair#*:}
  check "$file: a byte order mark" "$(printf '%s' "$bom" | od -An -tx1)" "$(head -c 3 "$folder/$file" | od -An -tx1)"
  lines=$(wc -l < "$source")
  check "$file: CR LF line breaks, no other (LF, CR, CR LF)" "$lines $lines $lines" \
    "$(tr -cd '\n' < "$folder/$file" | wc -c) $(tr -cd '\r' < "$folder/$file" | wc -c) $(grep -c $'\r$' "$folder/$file")"
  check "$file: the source's text" yes \
    "$(cmp -s <(sed "1s/^$bom//" "$folder/$file" | tr -d '\r' | sed 's/(LICENSE\.txt)/(LICENSE)/g') <(sed "1s/^$bom//" "$source" | tr -d '\r') && echo yes)"
done
# The texts name the files as the zip has them.
grep -q 'MIT licence (LICENSE.txt)' "$folder/THIRD-PARTY.txt" && pass "THIRD-PARTY.txt names LICENSE.txt" ||
  fail "THIRD-PARTY.txt does not name LICENSE.txt: $(grep -o 'MIT licence ([^)]*)' "$folder/THIRD-PARTY.txt")"
for file in README.txt LICENSE.txt THIRD-PARTY.txt; do
  check "$file names no LICENSE without .txt" "" "$(grep -o '(LICENSE)' "$folder/$file")"
done

# The starter table is UTF-8 with a byte order mark, which Notepad keeps in
# every locale; the read-me says so.
check_shipped_table "the zip's table" "$folder/Big5_GB.txt"
grep -q 'save it as UTF-8' <<< "$readme" && pass "the read-me: save the table as UTF-8" || fail "the read-me: save the table as UTF-8"

# Unpacked, the converter uses the starter table beside it.
printf '頭髮' > "$work/in.txt"
check "the unpacked converter with its starter table" "头发" "$($wine "$folder/fanjian-convert.exe" "$work/in.txt" 2>&1)"

# The ready-made tables convert as the man page of fanjian-make-table says,
# through the read-me's command line.
check "the read-me's command line" 1 "$(grep -c 'fanjian-convert --table tables\\tw2sp.txt in.txt' <<< "$readme")"
. "$(dirname "$0")/../support/conversion_tables.sh"
check "t2s.txt is the starter table" yes "$(cmp -s "$folder/tables/t2s.txt" "$folder/Big5_GB.txt" && echo yes)"
zip_convert() { (cd "$folder" && $wine ./fanjian-convert.exe --table "tables\\$1.txt" "$2" 2>&1); }
check_conversion_tables "the zip's" zip_convert "$work"
finish
