#!/usr/bin/env bash
# Whole-process times of fanjian-convert and of `opencc -c t2s` on the same
# 4 MB traditional text, side by side.
#
# Usage: compare-opencc.sh FANJIAN_CONVERT
#
# The text is made from OpenCC's own traditional-to-simplified dictionaries:
# their phrases and characters, common simplified characters, and ASCII words,
# punctuation and line breaks between them. The table is a starter table from
# scripts/make-table. Set RUNS to change the number of timed runs (default 10).
set -euo pipefail

convert=${1:?usage: compare-opencc.sh FANJIAN_CONVERT}
convert=$(realpath "$convert")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-10}

missing=()
command -v opencc >/dev/null || missing+=(opencc)
command -v hyperfine >/dev/null || missing+=(hyperfine)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "compare-opencc: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/make-table" "$work/Big5_GB.txt" | sed 's/^/compare-opencc: /'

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
echo "compare-opencc: text of $(wc -c < "$work/text.txt") bytes, $(wc -l < "$work/text.txt") lines"

# Both results once, to see how far they agree.
"$convert" --table "$work/Big5_GB.txt" -o "$work/fanjian.txt" "$work/text.txt"
opencc -c t2s -i "$work/text.txt" -o "$work/opencc.txt"
# Mostly characters whose simplified form GBK lacks (the table leaves them
# out), phrases longer than four characters, and OpenCC's own segmentation.
perl -CSD -e '
  local $/;
  open my $a, "<", $ARGV[0] or die; my $x = <$a>;
  open my $b, "<", $ARGV[1] or die; my $y = <$b>;
  my $differ = 0;
  my @x = split //, $x;
  my @y = split //, $y;
  if (@x == @y) {
    for my $i (0 .. $#x) { $differ++ if $x[$i] ne $y[$i] }
    printf "compare-opencc: the results differ in %d of %d characters\n", $differ, scalar @x;
  } else {
    printf "compare-opencc: the results differ in length (%d and %d characters)\n", length $x, length $y;
  }
' "$work/fanjian.txt" "$work/opencc.txt"

hyperfine --warmup 2 --runs "$runs" --export-csv "$work/times.csv" --style basic \
  -n fanjian-convert "'$convert' --table '$work/Big5_GB.txt' -o '$work/fanjian.txt' '$work/text.txt'" \
  -n "opencc -c t2s" "opencc -c t2s -i '$work/text.txt' -o '$work/opencc.txt'"

# times.csv: command,mean,stddev,median,user,system,min,max (seconds).
awk -F, '
  NR == 2 { fanjian = $2 }
  NR == 3 { opencc = $2 }
  END {
    printf "fanjian-convert: %.1f ms    opencc -c t2s: %.1f ms    opencc / fanjian-convert: %.1f\n",
      fanjian * 1000, opencc * 1000, opencc / fanjian
  }
' "$work/times.csv"
