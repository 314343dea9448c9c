#!/usr/bin/perl
# Writes the messages' catalogues as C++ tables for the Windows build, which
# has no gettext: po-table.pl OUT.cpp NAME=FILE.po... gives each catalogue as
# `NAME`, its entries sorted by msgid in byte order for a binary search.
# Refuses a catalogue with an entry that is fuzzy, untranslated, or whose
# translation leaves out or adds a {N} placeholder, so that the Linux build's
# test (which runs it) and the Windows build both stop on one.
use strict;
use warnings;

sub unquote {
  my ($text) = @_;
  my %escapes = (n => "\n", t => "\t", '"' => '"', '\\' => '\\');
  $text =~ s/\\(.)/exists $escapes{$1} ? $escapes{$1} : die "unknown escape \\$1\n"/ge;
  return $text;
}

sub read_po {
  my ($file) = @_;
  open(my $in, '<:raw', $file) or die "$file: $!\n";
  my (@entries, %entry, $field, $fuzzy);
  my $flush = sub {
    if (defined $entry{msgid} && $entry{msgid} ne '') {
      die "$file: \"$entry{msgid}\" is fuzzy\n" if $fuzzy;
      die "$file: \"$entry{msgid}\" is not translated\n" if ($entry{msgstr} // '') eq '';
      my %from = map { $_ => 1 } $entry{msgid} =~ /\{\d\}/g;
      my %to = map { $_ => 1 } $entry{msgstr} =~ /\{\d\}/g;
      my $a = join(',', sort keys %from);
      my $b = join(',', sort keys %to);
      die "$file: \"$entry{msgid}\" has placeholders $a, its translation $b\n" if $a ne $b;
      push @entries, [$entry{msgid}, $entry{msgstr}];
    }
    %entry = ();
    $fuzzy = 0;
    $field = undef;
  };
  while (my $line = <$in>) {
    $line =~ s/\r?\n\z//;
    if ($line =~ /^#,.*\bfuzzy\b/) { $fuzzy = 1; next }
    next if $line =~ /^#/;
    if ($line =~ /^\s*$/) { $flush->(); next }
    # A message with plural forms is kept under its singular with its first
    # form: the Chinese catalogues have one.
    if ($line =~ /^(msgid|msgid_plural|msgstr|msgstr\[\d+\])\s+"(.*)"\s*$/) {
      $flush->() if $1 eq 'msgid' && defined $entry{msgstr};
      $field = $1;
      $field = 'msgstr' if $field eq 'msgstr[0]';
      $field = 'other_form' if $field =~ /^msgstr\[/;
      $entry{$field} = unquote($2);
    } elsif ($line =~ /^"(.*)"\s*$/ && defined $field) {
      $entry{$field} .= unquote($1);
    } else {
      die "$file: cannot read the line \"$line\"\n";
    }
  }
  $flush->();
  return sort { $a->[0] cmp $b->[0] } @entries;
}

sub literal {
  my ($text) = @_;
  $text =~ s/\\/\\\\/g;
  $text =~ s/"/\\"/g;
  $text =~ s/\n/\\n/g;
  $text =~ s/\t/\\t/g;
  return "\"$text\"";
}

my ($out, @catalogues) = @ARGV;
die "Usage: po-table.pl OUT.cpp NAME=FILE.po...\n" unless defined $out && @catalogues;
my $text = "// Made by cmake/po-table.pl from the catalogues in po/.\n"
         . "#include \"platform/windows/catalogue.h\"\n\nnamespace fanjian::platform {\n";
for my $catalogue (@catalogues) {
  my ($name, $file) = $catalogue =~ /^(\w+)=(.+)$/ or die "not NAME=FILE.po: $catalogue\n";
  my @entries = read_po($file);
  $text .= "\nextern const CatalogueEntry ${name}Entries[] = {\n";
  $text .= "    {" . literal($_->[0]) . ",\n     " . literal($_->[1]) . "},\n" for @entries;
  $text .= "};\nextern const Catalogue $name = {${name}Entries, " . scalar(@entries) . "};\n";
}
$text .= "\n}  // namespace fanjian::platform\n";
open(my $to, '>:raw', $out) or die "$out: $!\n";
print $to $text;
close($to) or die "$out: $!\n";
