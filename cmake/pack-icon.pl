#!/usr/bin/perl
# pack-icon.pl OUT ICO PNG...: writes the icon OUT with the images of ICO
# (ImageMagick's, whose images are bitmaps) followed by each PNG stored as
# it is, as Windows Vista and later read them: a 256-pixel image takes a few
# kilobytes so instead of the 270 of a bitmap.
use strict;
use warnings;

my ($out, $ico, @pngs) = @ARGV;
die "usage: pack-icon.pl OUT ICO PNG...\n" if !defined $ico;

sub slurp {
  my ($name) = @_;
  open(my $file, '<:raw', $name) or die "pack-icon.pl: $name: $!\n";
  local $/;
  my $bytes = <$file>;
  return $bytes;
}

# Each image: its 16-byte directory entry (without the offset) and its bytes.
my @images;
my $icon = slurp($ico);
my ($reserved, $type, $count) = unpack('v3', $icon);
die "pack-icon.pl: $ico: not an icon\n" if $reserved != 0 || $type != 1;
for my $i (0 .. $count - 1) {
  my ($entry, $size, $offset) = unpack('a8 V V', substr($icon, 6 + 16 * $i, 16));
  push @images, [$entry, substr($icon, $offset, $size)];
}
for my $name (@pngs) {
  my $png = slurp($name);
  die "pack-icon.pl: $name: not a PNG\n" if substr($png, 0, 8) ne "\x89PNG\r\n\x1a\n";
  my ($width, $height) = unpack('N N', substr($png, 16, 8));
  die "pack-icon.pl: $name: larger than 256 pixels\n" if $width > 256 || $height > 256;
  # Width and height 0 stand for 256; no palette; one plane of 32 bits.
  push @images, [pack('C C C C v v', $width % 256, $height % 256, 0, 0, 1, 32), $png];
}

my $offset = 6 + 16 * @images;
my ($directory, $data) = (pack('v3', 0, 1, scalar @images), '');
for my $image (@images) {
  my ($entry, $bytes) = @$image;
  $directory .= $entry . pack('V V', length $bytes, $offset);
  $data .= $bytes;
  $offset += length $bytes;
}
open(my $output, '>:raw', $out) or die "pack-icon.pl: $out: $!\n";
print $output $directory, $data or die "pack-icon.pl: $out: $!\n";
close $output or die "pack-icon.pl: $out: $!\n";
