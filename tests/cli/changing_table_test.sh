#!/usr/bin/env bash
# A table rewritten in place while the converter reads it: each run gives the
# last entry of one whole table, or says that the table keeps changing; a
# half-written table is never used. Runs alone (RUN_SERIAL), since a loaded
# machine can hold the writer up between its pieces for longer than the
# converter waits for a table to be left alone.
# FANJIAN_CONVERT is the binary; FANJIAN_WINE runs a Windows one.
set -u
program=${FANJIAN_CONVERT:?}
wine=${FANJIAN_WINE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
# half-read: each run gives the last entry of one whole table, or says the
# table keeps changing.
for value in 甲 乙; do
  { for i in $(seq 30000); do printf 'K%d=V\r\n' "$i"; done; gbk "乾=$value"; printf '\r\n'; } > "changing-$value.txt"
done
cp changing-甲.txt changing.txt
(while :; do cat changing-甲.txt > changing.txt; cat changing-乙.txt > changing.txt; done) & writer=$!
changing_message="fanjian-convert: Cannot read file \"$(shown_folder "$work/")changing.txt\". It kept changing while it was read"
outcomes=""
for _ in $(seq 20); do
  out=$(printf '乾' | "$convert" --table changing.txt 2>&1)
  case "$out" in
    甲|乙) outcomes="$outcomes whole" ;;
    "$changing_message") outcomes="$outcomes changing" ;;
    *) outcomes="$outcomes [$out]" ;;
  esac
done
kill "$writer"; wait "$writer" 2> /dev/null
check "a table that changes while it is read: whole or reported" "" "$(tr ' ' '\n' <<< "$outcomes" | grep -v '^whole$\|^changing$\|^$')"

out=$(printf '乾' | "$convert" --table changing.txt 2>&1)
check "a table that has stopped changing" yes "$(case "$out" in 甲|乙) echo yes ;; *) echo "$out" ;; esac)"

finish
