#!/usr/bin/perl
# windows-text.pl IN OUT [OLD NEW]...: writes the UTF-8 text IN to OUT as
# Notepad reads it right on every Windows (7 and 8.1 take UTF-8 without a
# byte order mark for the ANSI code page): a byte order mark, CR LF line
# breaks, and each OLD replaced by NEW, so that the text names the files as
# the zip has them.
use strict;
use warnings;

my ($in, $out, @pairs) = @ARGV;
die "usage: windows-text.pl IN OUT [OLD NEW]...\n" if !defined $out || @pairs % 2;
open(my $input, '<:raw', $in) or die "windows-text.pl: $in: $!\n";
my $text = do { local $/; <$input> };
close $input;
$text =~ s/^\xEF\xBB\xBF//;
$text =~ s/\r\n/\n/g;
while (my ($old, $new) = splice(@pairs, 0, 2)) {
  $text =~ s/\Q$old\E/$new/g;
}
$text =~ s/\n/\r\n/g;
open(my $output, '>:raw', $out) or die "windows-text.pl: $out: $!\n";
print $output "\xEF\xBB\xBF", $text or die "windows-text.pl: $out: $!\n";
close $output or die "windows-text.pl: $out: $!\n";
