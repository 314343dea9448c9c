#!/usr/bin/env bash
# How closely the table of each conversion that fanjian-make-table makes
# converts real text as opencc -c of the same conversion does: fanjian-convert
# with the table, and opencc, on the same text side by side, and per
# conversion the characters in which they differ per 10,000 Han characters of
# the text, each difference classed:
#   outside GBK    a character GBK cannot hold in it (such a name can never
#                  match; t2s also leaves out values outside GBK)
#   longer than 4  inside what a dictionary's phrase of more than four
#                  characters gives, which no name of the table can be
#   other          anything else
# and a few examples of each class, in opencc's line: [opencc's|fanjian's].
# Texts: Debian's Traditional-Chinese Debian Reference (package
# debian-reference-zh-tw) and zh_TW manual pages (manpages-zh), Taiwanese
# text, for t2s, tw2s, tw2sp and hk2s (hk2s on the same Taiwanese text:
# Debian has no Hong Kong text); for s2t, fanjian's t2s output of it.
# Needs opencc and opencc_dict (opencc) and the dictionaries
# (libopencc-data).
# Usage: bench/table-quality.sh [FANJIAN_CONVERT]  (default: the build's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert=${1:-$root/build/src/tools/fanjian-convert}
make_table=$root/src/tools/fanjian-make-table
manual=/usr/share/debian-reference/debian-reference.zh-tw.txt.gz
man_pages=/usr/share/man/zh_TW
configs=/usr/share/opencc
missing=()
[ -f "$manual" ] || missing+=(debian-reference-zh-tw)
[ -d "$man_pages" ] || missing+=(manpages-zh)
command -v opencc > /dev/null || missing+=(opencc)
[ -f "$configs/tw2sp.json" ] || missing+=(libopencc-data)
if [ ${#missing[@]} -gt 0 ]; then
  echo "table-quality: missing ${missing[*]} (scripts/install-deps --bench installs them)" >&2
  exit 1
fi
[ -x "$convert" ] || { echo "table-quality: no $convert (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ zcat "$manual"; find "$man_pages" -type f | LC_ALL=C sort | xargs zcat -f; } > "$work/tw.txt"

printf '%-6s %-34s %10s %9s %8s %12s %14s %6s\n' conversion text "Han chars" differing "/10,000" "outside GBK" "longer than 4" other
for conversion in t2s tw2s tw2sp hk2s s2t; do
  "$make_table" --force --no-overrides --conversion "$conversion" "$work/$conversion.table" > /dev/null
  input=$work/tw.txt text="Taiwanese: Debian Reference, man"
  if [ "$conversion" = s2t ]; then input=$work/t2s.fanjian text="fanjian's t2s output of it"; fi
  [ "$conversion" = hk2s ] && text="the same Taiwanese text"
  opencc -c "$conversion" -i "$input" -o "$work/$conversion.opencc"
  "$convert" --table "$work/$conversion.table" -o "$work/$conversion.fanjian" "$input"
  # The phrases of more than four characters of the conversion's
  # dictionaries, and what opencc makes of each.
  perl -MJSON::PP -e '
    local $/; my $config = JSON::PP->new->decode(<STDIN>);
    my @files;
    my $walk; $walk = sub { my $d = shift; if ($d->{type} eq "group") { $walk->($_) for @{$d->{dicts}} } else { push @files, $d->{file} } };
    $walk->($_->{dict}) for @{$config->{conversion_chain}};
    print "$_\n" for @files;
  ' < "$configs/$conversion.json" | while read -r file; do
    opencc_dict -i "$configs/$file" -o "$work/dict.txt" -f ocd2 -t text
    cut -f1 "$work/dict.txt"
  done | perl -CSD -ne 'chomp; print "$_\n" if length($_) + (() = /[^\x{0}-\x{FFFF}]/g) > 4' | LC_ALL=C sort -u > "$work/long.names"
  opencc -c "$conversion" -i "$work/long.names" -o "$work/long.values"
  paste "$work/long.names" "$work/long.values" > "$work/long.txt"
  CONVERSION=$conversion TEXT=$text perl -CSD -MEncode -e '
    my ($source, $theirs, $ours, $long) = @ARGV;
    open my $s, "<", $source or die; open my $t, "<", $theirs or die; open my $o, "<", $ours or die;
    my @long; { open my $l, "<", $long or die; while (<$l>) { chomp; my ($n, $v) = split /\t/; push @long, [$n, $v] if $v ne "" } }
    my %gbk;
    sub outside_gbk { my $c = shift; $gbk{$c} //= eval { Encode::encode("cp936", $c, Encode::FB_CROAK); 1 } ? 0 : 1; $gbk{$c} }
    my ($han, $differing) = (0, 0);
    my %class = ("outside GBK" => 0, "longer than 4" => 0, other => 0);
    my %example;
    while (defined(my $line = <$s>)) {
      my $a = <$t> // ""; my $b = <$o> // "";
      $han += () = $line =~ /\p{Han}/g;
      next if $a eq $b;
      chomp($line, $a, $b);
      my @a = split //, $a; my @b = split //, $b;
      # The longest common subsequence of the two lines, character by
      # character; each stretch between its matches is one difference.
      my @l = map { [(0) x (@b + 1)] } 0 .. @a;
      for (my $i = $#a; $i >= 0; $i--) { for (my $j = $#b; $j >= 0; $j--) {
        $l[$i][$j] = $a[$i] eq $b[$j] ? $l[$i + 1][$j + 1] + 1 : ($l[$i + 1][$j] >= $l[$i][$j + 1] ? $l[$i + 1][$j] : $l[$i][$j + 1]) } }
      my @spans; my ($i, $j, $si, $sj) = (0, 0, 0, 0);
      while ($i < @a || $j < @b) {
        if ($i < @a && $j < @b && $a[$i] eq $b[$j]) {
          push @spans, [$si, $i, $sj, $j] if $si < $i || $sj < $j;
          $i++; $j++; ($si, $sj) = ($i, $j);
        } elsif ($j < @b && ($i == @a || $l[$i][$j + 1] >= $l[$i + 1][$j])) { $j++ } else { $i++ }
      }
      push @spans, [$si, $i, $sj, $j] if $si < $i || $sj < $j;
      # Where the phrases of more than four characters of this line stand in
      # opencc'"'"'s result; a difference right after one counts too, as the
      # alignment may put it there (用户名称 against 用户名称称).
      my @cover;
      for my $entry (@long) {
        next if index($line, $entry->[0]) < 0;
        my $at = -1;
        while (($at = index($a, $entry->[1], $at + 1)) >= 0) { push @cover, [$at, $at + length $entry->[1]] }
      }
      for my $span (@spans) {
        my ($i1, $i2, $j1, $j2) = @$span;
        my $count = ($i2 - $i1) > ($j2 - $j1) ? $i2 - $i1 : $j2 - $j1;
        my $class = "other";
        if (grep { outside_gbk($_) } @a[$i1 .. $i2 - 1], @b[$j1 .. $j2 - 1]) { $class = "outside GBK" }
        elsif (grep { $_->[0] <= $i2 && $_->[1] + 1 >= $i1 } @cover) { $class = "longer than 4" }
        $class{$class} += $count; $differing += $count;
        my $from = $i1 > 4 ? $i1 - 4 : 0;
        push @{$example{$class}}, join("", @a[$from .. $i1 - 1]) . "[" . join("", @a[$i1 .. $i2 - 1]) . "|" . join("", @b[$j1 .. $j2 - 1]) . "]"
          if @{$example{$class} // []} < 3;
      }
    }
    printf "%-6s %-34s %10d %9d %8.2f %12d %14d %6d\n", $ENV{CONVERSION}, $ENV{TEXT}, $han, $differing,
      $han ? $differing * 10000 / $han : 0, $class{"outside GBK"}, $class{"longer than 4"}, $class{other};
    for my $class (sort keys %example) { print "       $class: ", join("  ", @{$example{$class}}), "\n" }
  ' "$input" "$work/$conversion.opencc" "$work/$conversion.fanjian" "$work/long.txt"
done
