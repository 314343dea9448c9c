#!/usr/bin/env bash
# make bench's side-by-side script runs through on a small input: every
# comparison is made and printed with its aims, the prose is one where
# nearly every line changes, and the temporary folders go away. The figures
# themselves are not judged here (the machine runs other tests meanwhile).
# Usage: bench_smoke_test.sh FANJIAN_CONVERT
set -u
convert=${1:?}
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/support/shell_check.sh"
for tool in opencc opencc_dict iconv perl python3 /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "SKIP: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(BENCH_QUICK=1 BENCH_SIZES=1 BENCH_RUNS=1 BENCH_TMPFS="$work" BENCH_DISK="$work" \
  "$root/bench/side-by-side" "$convert" 2>&1); rc=$?
check "exit" 0 "$rc"
for heading in "1 MB of prose, tmpfs to tmpfs" "peak memory" "1 MB of prose, tmpfs to the disk" "encodings:" \
  "10000 files of about 2 KB in one process" "the start: no input" "one line" "the large table" "aims:"; do
  check "section: $heading" printed "$(grep -q "^== .*$heading" <<< "$out" && echo printed || echo missing)"
done
for encoding in UTF-16LE UTF-16BE GB18030 GBK BIG5 BIG5-HKSCS; do
  check "-f and -t $encoding judged" 4 "$(grep -cE "^ +-[ft] $encoding / .* aim .*(met|MISSED)$" <<< "$out")"
done
share=$(sed -n 's/.*lines change (\([0-9]*\)\..*/\1/p' <<< "$out")
check "at least 80% of the prose's lines change" yes "$([ "${share:-0}" -ge 80 ] && echo yes)"
check "no temporary folder left" "" "$(ls "$work")"
[ "$rc" = 0 ] || printf '%s\n' "$out"
finish
