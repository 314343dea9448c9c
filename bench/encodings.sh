#!/usr/bin/env bash
# Whole-process times of fanjian-convert on one text in each encoding it
# reads and writes, side by side: UTF-8 (the default), Big5 (-f big5),
# UTF-16LE (-f utf-16le) in, and UTF-16LE and GB18030 out, each against the
# UTF-8 run as a ratio of median times (the aim: within 1.5x).
#
# Usage: encodings.sh FANJIAN_CONVERT
#
# The text: Debian's zh_TW manual pages (package manpages-zh) put one after
# another, ten times, kept to the characters Big5 holds so that all of it is
# there in each encoding (iconv -c), about 60 MB. The table is a starter table
# from fanjian-make-table. Each run writes with -o, as compare-opencc.sh does.
# Set RUNS to change the number of timed runs (default 10).
set -euo pipefail

usage="usage: encodings.sh FANJIAN_CONVERT"
convert=$(realpath "${1:?$usage}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-10}
man_pages=/usr/share/man/zh_TW

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -d "$man_pages" ] || missing+=(manpages-zh)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "encodings: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/src/tools/fanjian-make-table" "$work/Big5_GB.txt" | sed 's/^/encodings: /'

find "$man_pages" -type f | LC_ALL=C sort | while read -r page; do
  case "$page" in
    *.gz) gzip -dc "$page" ;;
    *) cat "$page" ;;
  esac
done | iconv -c -f UTF-8 -t BIG5 > "$work/man1.big5" || true
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/man1.big5"; done > "$work/text.big5"
iconv -f BIG5 -t UTF-8 "$work/text.big5" > "$work/text.utf8"
iconv -f BIG5 -t UTF-16LE "$work/text.big5" > "$work/text.utf16le"
echo "encodings: the text: $(wc -c < "$work/text.utf8") bytes of UTF-8, $(wc -c < "$work/text.big5") of Big5," \
  "$(wc -c < "$work/text.utf16le") of UTF-16LE"

run() { "$convert" --table "$work/Big5_GB.txt" -o "$work/out" "$@"; }
# The same result from every input encoding.
run "$work/text.utf8" && cp "$work/out" "$work/expected"
run -f big5 "$work/text.big5" && cmp -s "$work/out" "$work/expected" || { echo "encodings: Big5 gave another result" >&2; exit 1; }
run -f utf-16le "$work/text.utf16le" && cmp -s "$work/out" "$work/expected" ||
  { echo "encodings: UTF-16LE gave another result" >&2; exit 1; }

t="$convert --table $work/Big5_GB.txt -o $work/out"
hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$work/times.json" \
  --command-name="UTF-8" "$t $work/text.utf8" \
  --command-name="-f big5" "$t -f big5 $work/text.big5" \
  --command-name="-f utf-16le" "$t -f utf-16le $work/text.utf16le" \
  --command-name="-t utf-16le" "$t -t utf-16le $work/text.utf8" \
  --command-name="-t gb18030" "$t -t gb18030 $work/text.utf8" > /dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["median"]
print(f"{'encoding':<14}{'median s':>10}{'vs UTF-8':>10}")
for r in results:
    print(f"{r['command']:<14}{r['median']:>10.3f}{r['median'] / base:>9.2f}x")
PY
