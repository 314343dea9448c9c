#!/usr/bin/env bash
# When the converter takes what it read of a table: a table rewritten in
# place while it is read is read again, and each run gives the entries of one
# whole table or says that the table keeps changing; a table dated ahead of
# the clock is read at once. Runs alone (RUN_SERIAL), since a loaded machine
# can hold the writer up between its two writes for longer than a whole read.
# FANJIAN_CONVERT is the binary; FANJIAN_WINE runs a Windows one.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
writer=""
# The writer goes with the test, however the test ends.
trap '[ -n "$writer" ] && kill "$writer" 2> /dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/shell_check.sh"
cd "$work" || exit 1

if [ -n "$wine" ]; then
  . "$(dirname "$0")/../support/wine_path.sh"
  shown_folder() { windows_path "$1"; }
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$wine" "$program" > run-convert
  chmod +x run-convert
  convert=$work/run-convert
else
  shown_folder() { printf '%s\n' "$1"; }
  convert=$program
fi
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# A table rewritten in place while it is read is read again, and never used
# half-read. Its first and last entries are rewritten in turn through a
# cycle of values, the first entry then the last: between the two writes the
# file holds the new first and the old last value, a state it really had,
# while a read across rewrites gives an old first and a newer last value,
# which the file never held at once. Each run gives the entries of a state
# the file had, or says the table keeps changing.
values=(甲 乙 丙 丁 戊 己 庚 辛 壬 癸 子 丑)
{ gbk "乾=${values[0]}"; printf '\r\n'; for i in $(seq 30000); do printf 'K%d=V\r\n' "$i"; done; gbk "坤=${values[0]}"; printf '\r\n'; } > changing.txt
size=$(stat -c %s changing.txt)
# The states the file holds: each value in both entries, and each value in
# the first entry with the one before it in the last.
held=""
for i in "${!values[@]}"; do
  held="$held|${values[i]}${values[i]}|${values[i]}${values[i - 1]}"
done
# The writer stops only after a whole pair, when it is asked to (TERM).
encoded=()
for value in "${values[@]:1}" "${values[0]}"; do encoded+=("$(gbk "$value")"); done
perl -e '
  my ($path, $first, $last, @values) = @ARGV;
  open(my $table, "+<:raw", $path) or die "$path: $!\n";
  my $stop = 0;
  $SIG{TERM} = sub { $stop = 1 };
  until ($stop) {
    for my $value (@values) {
      for my $offset ($first, $last) {
        sysseek($table, $offset, 0) and syswrite($table, $value) == length $value or die "$path: $!\n";
      }
    }
  }' changing.txt 3 $((size - 4)) "${encoded[@]}" & writer=$!
changing_message="fanjian-convert: Cannot read file \"$(shown_folder "$work/")changing.txt\". It kept changing while it was read"
outcomes=""
for _ in $(seq 20); do
  out=$(printf '乾坤' | "$convert" --table changing.txt 2>&1)
  if [ "$out" = "$changing_message" ]; then
    outcomes="$outcomes changing"
  elif [[ "$held|" == *"|$out|"* ]]; then
    outcomes="$outcomes held"
  else
    outcomes="$outcomes [$out]"
  fi
done
kill "$writer"; wait "$writer" 2> /dev/null; writer=""
check "a table that changes while it is read: a state it held, or reported" "" "$(tr ' ' '\n' <<< "$outcomes" | grep -v '^held$\|^changing$\|^$')"
echo "runs:$outcomes"

out=$(printf '乾坤' | "$convert" --table changing.txt 2>&1)
check "a table that has stopped changing" yes "$([[ "$held|" == *"|$out|"* ]] && echo yes || echo "$out")"

# A table dated ahead of the clock (unpacked from a zip made in another time
# zone, copied from a file server whose clock is ahead, touched) is read at
# once, however far ahead.
{ gbk '乾=干'; printf '\r\n'; } > future.txt
for ahead in '+2 seconds' '+1 hour' '2100-01-01 00:00:00 UTC'; do
  touch -d "$ahead" future.txt
  out=$(printf '乾' | timeout 20 "$convert" --table future.txt 2>&1); rc=$?
  check "a table dated $ahead" "0 干" "$rc $out"
done

finish
