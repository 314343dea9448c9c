#!/usr/bin/env bash
# bench/table-quality.sh on Debian's real Taiwanese text: the table of each
# conversion differs from opencc -c in at most 0.1 characters per 10,000 Han
# characters, but for tw2sp, whose differences all come from phrases of more
# than four characters, which no name of a table can be. Skipped (77)
# without the texts.
set -u
convert=${FANJIAN_CONVERT:?}
. "$(dirname "$0")/../support/shell_check.sh"
if [ ! -f /usr/share/debian-reference/debian-reference.zh-tw.txt.gz ] || [ ! -d /usr/share/man/zh_TW ]; then
  echo "SKIP no debian-reference-zh-tw or manpages-zh (scripts/install-deps --bench)"
  exit 77
fi
report=$(XDG_CONFIG_HOME=$(mktemp -d) bash "$(dirname "$0")/../../bench/table-quality.sh" "$convert" 2>&1); rc=$?
check "exit" 0 "$rc"
echo "$report"
# The rows: conversion, then the figures after the text's description.
row() { grep "^$1 " <<< "$report" | awk '{ n = NF; print $(n-5), $(n-4), $(n-3), $(n-2), $(n-1), $n }'; }
for conversion in t2s tw2s hk2s s2t; do
  read -r han differing per outside long other <<< "$(row "$conversion")"
  check "$conversion: a text of over 100,000 Han characters" yes "$([ "${han:-0}" -gt 100000 ] && echo yes)"
  check "$conversion: at most 0.1 per 10,000 ($per)" yes "$(awk -v p="${per:-99}" 'BEGIN { print (p <= 0.1) ? "yes" : "no" }')"
done
read -r han differing per outside long other <<< "$(row tw2sp)"
check "tw2sp: every difference from a longer phrase" "$differing 0 0" "$long $outside $other"
finish
