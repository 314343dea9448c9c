#!/usr/bin/env bash
# Whole-process times of fanjian-convert, of `opencc -c t2s` and of the plain
# pass (bench/plain_pass.cpp: read, UTF-8 decode and encode, write and sync,
# without converting) on the same traditional texts, side by side; and of
# fanjian-convert with a table of about 100,000 names against the starter
# table.
#
# Usage: compare-opencc.sh FANJIAN_CONVERT [PLAIN_PASS]
#
# The texts:
#   generated   about 4 MB made from OpenCC's own traditional-to-simplified
#               dictionaries: their phrases and characters, common simplified
#               characters, and ASCII words, punctuation and line breaks
#   prose 5 MB  real prose where most lines change: the Traditional-Chinese
#               Debian Reference (package debian-reference-zh-tw), its plain
#               text repeated to 5 MB; also to 50 and 500 MB
#   man 1x      real text: Debian's zh_TW manual pages (package manpages-zh),
#               unpacked and put one after another, about 6 MB, where a
#               quarter of the lines change; also 10x (60 MB) and 100x
# The table is a starter table from fanjian-make-table; the large table is
# bench/make-large-table's: 100,000 more names, each with a first pair of its
# own, that the texts never meet. For each text the script prints how many
# times faster fanjian-convert -o is than opencc, how far it is from the
# plain pass (both writing with a sync before the rename), and what that sync
# costs (the same runs writing to standard output, which is redirected to a
# file); for the large table, its time against the starter table's. The
# ratios are of median times. Set RUNS to change the number of timed runs
# (default 20), LARGE_RUNS that on texts of 500 MB (default 5), OPENCC_RUNS
# that of opencc (default 10) and OPENCC_LARGE_RUNS that of opencc on texts
# over 20 MB (default 3: each takes seconds); opencc is not run on texts over
# OPENCC_MAX_MB (default 100: it takes minutes there).
set -euo pipefail

usage="usage: compare-opencc.sh FANJIAN_CONVERT [PLAIN_PASS]"
convert=${1:?$usage}
convert=$(realpath "$convert")
plain=${2:-$(dirname "$convert")/../../bench/plain_pass}
[ -x "$plain" ] || { echo "compare-opencc: no plain pass program at $plain; $usage" >&2; exit 2; }
plain=$(realpath "$plain")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-20}
large_runs=${LARGE_RUNS:-5}
opencc_runs=${OPENCC_RUNS:-10}
opencc_large_runs=${OPENCC_LARGE_RUNS:-3}
opencc_max_mb=${OPENCC_MAX_MB:-100}
man_pages=/usr/share/man/zh_TW
manual=/usr/share/debian-reference/debian-reference.zh-tw.txt.gz

missing=()
command -v opencc >/dev/null || missing+=(opencc)
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -d "$man_pages" ] || missing+=(manpages-zh)
[ -f "$manual" ] || missing+=(debian-reference-zh-tw)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "compare-opencc: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/src/tools/fanjian-make-table" --no-overrides "$work/Big5_GB.txt" | sed 's/^/compare-opencc: /'
"$root/bench/make-large-table" "$work/Big5_GB.txt" "$work/large.txt"
echo "compare-opencc: large table: $(wc -l < "$work/large.txt") entries"

opencc_dict -i /usr/share/opencc/TSPhrases.ocd2 -o "$work/phrases.txt" -f ocd2 -t text
opencc_dict -i /usr/share/opencc/TSCharacters.ocd2 -o "$work/characters.txt" -f ocd2 -t text

# About 4 MB of UTF-8, half of the characters Chinese, from a fixed seed.
LC_ALL=C perl -CSD -e '
  srand(20240601);
  my (@phrases, @characters, @common);
  for my $file (@ARGV) {
    open my $in, "<:encoding(UTF-8)", $file or die "$file: $!";
    while (<$in>) {
      chomp;
      my ($name, $values) = split /\t/;
      next unless defined $values;
      if (length($name) > 1) { push @phrases, $name } else { push @characters, $name }
      push @common, grep { length($_) == 1 } split / /, $values;
    }
  }
  my @words = qw(the fanjian table 2024 x converts OK Ctrl+T file version of and);
  my @punctuation = split //, "，。、：；！？「」（）";
  my ($han, $other, $bytes, $text) = (0, 0, 0, "");
  while ($bytes < 4 * 1024 * 1024) {
    my $piece;
    if ($han <= $other) {
      my $roll = rand();
      $piece = $roll < 0.2 ? $phrases[rand @phrases]
             : $roll < 0.6 ? $characters[rand @characters]
             : $common[rand @common];
      $han += length $piece;
    } else {
      my $roll = rand();
      $piece = $roll < 0.05 ? "\n"
             : $roll < 0.2 ? $punctuation[rand @punctuation]
             : $words[rand @words] . " ";
      $other += length $piece;
    }
    $text .= $piece;
    utf8::encode(my $encoded = $piece);
    $bytes += length $encoded;
  }
  print $text, "\n";
' "$work/phrases.txt" "$work/characters.txt" > "$work/text.txt"

# The manual pages, each unpacked, in a fixed order.
find "$man_pages" -type f | LC_ALL=C sort | while read -r page; do
  case "$page" in
    *.gz) gzip -dc "$page" ;;
    *) cat "$page" ;;
  esac
done > "$work/man.txt"
if [ ! -s "$work/man.txt" ]; then
  echo "compare-opencc: no manual pages in $man_pages (is manpages-zh installed, and /usr/share/man not excluded by dpkg?)" >&2
  exit 1
fi
if ! iconv -f UTF-8 -t UTF-8 "$work/man.txt" > /dev/null 2>&1; then
  echo "compare-opencc: the manual pages in $man_pages are not all UTF-8" >&2
  exit 1
fi
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/man.txt"; done > "$work/man10.txt"
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/man10.txt"; done > "$work/man100.txt"

# The prose, repeated to 5, 50 and 500 MB (cut after a line break).
gzip -dc "$manual" > "$work/manual.txt"
for mb in 5 50 500; do
  : > "$work/prose$mb.txt"
  while [ "$(stat -c %s "$work/prose$mb.txt")" -lt $((mb * 1000 * 1000)) ]; do cat "$work/manual.txt" >> "$work/prose$mb.txt"; done
done
# How many lines a text's conversion changes.
changed_lines() {
  "$convert" --table "$work/Big5_GB.txt" "$1" | diff "$1" - | grep -c '^<' || true
}
echo "compare-opencc: prose: $(changed_lines "$work/manual.txt") of $(wc -l < "$work/manual.txt") lines change; man pages: $(changed_lines "$work/man.txt") of $(wc -l < "$work/man.txt")"

# How far both results agree: mostly characters whose simplified form GBK
# lacks (the table leaves them out), phrases longer than four characters, and
# OpenCC's own segmentation.
agreement() {
  perl -CSD -e '
    local $/;
    open my $a, "<", $ARGV[0] or die; my $x = <$a>;
    open my $b, "<", $ARGV[1] or die; my $y = <$b>;
    my @x = split //, $x;
    my @y = split //, $y;
    if (@x == @y) {
      my $differ = 0;
      for my $i (0 .. $#x) { $differ++ if $x[$i] ne $y[$i] }
      printf "compare-opencc:   the results differ in %d of %d characters\n", $differ, scalar @x;
    } else {
      printf "compare-opencc:   the results differ in length (%d and %d characters)\n", scalar @x, scalar @y;
    }
  ' "$1" "$2"
}

# Times the four ways to write TEXT, RUNS times, and opencc as often as
# asked, and prints the ratios of their medians (the machine's other work
# moves single runs a lot; the median is moved least).
compare() {
  local name=$1 text=$2 opencc_runs=$3 runs=${4:-$runs}
  local table="$work/Big5_GB.txt" out="$work/out.txt" stdout="$work/stdout.txt"
  echo "compare-opencc: $name: $(wc -c < "$text") bytes, $(wc -l < "$text") lines"
  local with_opencc=true
  [ "$(wc -c < "$text")" -le $((opencc_max_mb * 1000 * 1000)) ] || with_opencc=false
  if [ "$(wc -c < "$text")" -le $((20 * 1024 * 1024)) ]; then
    "$convert" --table "$table" -o "$out" "$text"
    opencc -c t2s -i "$text" -o "$work/opencc.txt"
    agreement "$out" "$work/opencc.txt"
  fi
  # The file of standard output is removed before each run: ext4 writes a
  # file out early when it is truncated and written again.
  hyperfine --warmup 2 --runs "$runs" --prepare "rm -f '$stdout'" --export-csv "$work/ours.csv" --style basic \
    -n "fanjian-convert -o" "'$convert' --table '$table' -o '$out' '$text'" \
    -n "fanjian-convert > file" "'$convert' --table '$table' '$text' > '$stdout'" \
    -n "plain pass -o" "'$plain' '$text' '$out'" \
    -n "plain pass > file" "'$plain' '$text' - > '$stdout'" | sed 's/^/    /'
  if $with_opencc; then
    hyperfine --warmup 1 --runs "$opencc_runs" --export-csv "$work/opencc.csv" --style basic \
      -n "opencc -c t2s" "opencc -c t2s -i '$text' -o '$work/opencc.txt'" | sed 's/^/    /'
  else
    echo "command,mean,stddev,median,user,system,min,max" > "$work/opencc.csv"
  fi
  # The files: command,mean,stddev,median,user,system,min,max (seconds).
  awk -F, -v name="$name" '
    FNR > 1 { median[$1] = $4 * 1000 }
    END {
      f = median["fanjian-convert -o"]; o = median["opencc -c t2s"]; p = median["plain pass -o"]
      fs = median["fanjian-convert > file"]; ps = median["plain pass > file"]
      if (o > 0)
        printf "compare-opencc: %s: fanjian-convert -o %.1f ms, opencc -c t2s %.1f ms: opencc / fanjian-convert %.1f\n",
          name, f, o, o / f
      else
        printf "compare-opencc: %s: fanjian-convert -o %.1f ms (opencc not run on this size)\n", name, f
      printf "compare-opencc: %s: plain pass -o %.1f ms: fanjian-convert -o / plain pass %.2f (target 1.3 or less)\n",
        name, p, f / p
      printf "compare-opencc: %s: to a file without -o: fanjian-convert %.1f ms, plain pass %.1f ms (ratio %.2f); the sync and rename of -o take %.1f ms and %.1f ms\n",
        name, fs, ps, fs / ps, f - fs, p - ps
    }
  ' "$work/ours.csv" "$work/opencc.csv" | tee -a "$work/summary.txt"
}

# The large table against the starter table, on the same text with -o.
compare_tables() {
  local name=$1 text=$2
  echo "compare-opencc: $name: $(wc -c < "$text") bytes, tables of $(wc -l < "$work/Big5_GB.txt") and $(wc -l < "$work/large.txt") entries"
  "$convert" --table "$work/large.txt" "$text" | cmp -s - <("$convert" --table "$work/Big5_GB.txt" "$text") ||
    echo "compare-opencc:   (the large table's result differs from the starter table's)"
  hyperfine --warmup 2 --runs "$runs" --export-csv "$work/tables.csv" --style basic \
    -n "starter table" "'$convert' --table '$work/Big5_GB.txt' -o '$work/out.txt' '$text'" \
    -n "large table" "'$convert' --table '$work/large.txt' -o '$work/out.txt' '$text'" \
    -n "large table on no text" "'$convert' --table '$work/large.txt' -o '$work/out.txt' /dev/null" | sed 's/^/    /'
  awk -F, -v name="$name" '
    FNR > 1 { median[$1] = $4 * 1000 }
    END {
      s = median["starter table"]; l = median["large table"]; e = median["large table on no text"]
      printf "compare-opencc: %s: starter table %.1f ms, large table %.1f ms: large / starter %.2f (target 1.3 or less); loading the large table (a run on no text) %.1f ms\n",
        name, s, l, l / s, e
    }
  ' "$work/tables.csv" | tee -a "$work/summary.txt"
}

compare "generated" "$work/text.txt" "$opencc_runs"
compare "prose 5 MB" "$work/prose5.txt" "$opencc_runs"
compare "prose 50 MB" "$work/prose50.txt" "$opencc_large_runs"
compare "prose 500 MB" "$work/prose500.txt" "$opencc_large_runs" "$large_runs"
compare "man 1x" "$work/man.txt" "$opencc_runs"
compare "man 10x" "$work/man10.txt" "$opencc_large_runs"
compare "man 100x" "$work/man100.txt" "$opencc_large_runs" "$large_runs"
compare_tables "prose 50 MB, large table" "$work/prose50.txt"
compare_tables "man 10x, large table" "$work/man10.txt"

echo
echo "compare-opencc: summary"
cat "$work/summary.txt"
