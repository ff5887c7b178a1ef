#!/bin/sh
# Makes the map reader fixtures in this folder with Debian's tools
# (imagemagick, netpbm, libjpeg-turbo-progs, openexr).  The outputs are
# committed; run again only to change them.  Hand-made cases (odd ILBM and
# TGA headers, XYZE and flat Radiance files) are written byte by byte in the
# tests themselves, and EXR pictures with a shifted data window through
# OpenEXR's writer in the tests.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The picture behind most fixtures: 13 x 7, every channel varying.
convert -size 13x7 gradient:'#f02010'-'#1040e0' \( -size 7x13 gradient:'#000000'-'#ffffff' -rotate 90 \) \
  -compose Difference -composite -depth 8 "$tmp/source.ppm"
ppmtopgm "$tmp/source.ppm" > "$tmp/source.pgm"

# JPEG: RGB, grey, progressive, and ImageMagick's (Adobe, inverted) CMYK.
cjpeg -quality 90 "$tmp/source.ppm" > rgb.jpg
cjpeg -quality 90 -grayscale "$tmp/source.ppm" > grey.jpg
cjpeg -quality 90 -progressive "$tmp/source.ppm" > progressive.jpg
convert "$tmp/source.ppm" -colorspace CMYK -quality 95 cmyk.jpg
# Flat CMYK of 8 x 8 at quality 100 keeps its samples exactly: ink K 0 and K 100%.
convert -size 8x8 xc:'cmyk(40,80,120,0)' -quality 100 cmyk-k0.jpg
convert -size 8x8 xc:'cmyk(40,80,120,255)' -quality 100 cmyk-k255.jpg
# A taller picture of several MCU rows, for data cut mid-scan.
convert -size 16x64 gradient:'#f02010'-'#1040e0' -depth 8 "$tmp/tall.ppm"
cjpeg -quality 90 "$tmp/tall.ppm" > tall.jpg

# Two components of no colour space, written through libjpeg itself (no tool
# makes them); djpeg and ImageMagick refuse to read them, and so do the maps.
cat > "$tmp/two.c" <<'END'
#include <stdio.h>
#include <jpeglib.h>
int main(void) {
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  FILE* f = fopen("fuzz/JPEG/two-components.jpg", "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = 4;
  c.image_height = 2;
  c.input_components = 2;
  c.in_color_space = JCS_UNKNOWN;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, JCS_UNKNOWN);
  jpeg_start_compress(&c, TRUE);
  unsigned char row[8] = {10, 200, 20, 190, 30, 180, 40, 170};
  JSAMPROW rows[1] = {row};
  while (c.next_scanline < 2) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  fclose(f);
  return 0;
}
END
cc "$tmp/two.c" -ljpeg -o "$tmp/two"
"$tmp/two"

# ILBM from netpbm: 1 to 8 planes through a colour map (the picture cut to
# 2^n colours), 24 planes with and without a mask plane, ByteRun1 and raw.
for n in 1 2 3 4 5 6 7 8; do
  pnmquant $((1 << n)) "$tmp/source.ppm" 2>/dev/null > "$tmp/q$n.ppm"
  ppmtoilbm -fixplanes $n "$tmp/q$n.ppm" 2>/dev/null > planes$n.iff
done
ppmtoilbm -nocompress -fixplanes 4 "$tmp/q4.ppm" 2>/dev/null > planes4-raw.iff
ppmtoilbm -24force "$tmp/source.ppm" 2>/dev/null > deep.iff
ppmtoilbm -24force -nocompress "$tmp/source.ppm" 2>/dev/null > deep-raw.iff
pbmmake -gray 13 7 > "$tmp/mask.pbm"
ppmtoilbm -24force -maskfile "$tmp/mask.pbm" "$tmp/source.ppm" 2>/dev/null > deep-mask.iff
# A colour-mapped picture with a mask plane after its 4 planes in each row.
ppmtoilbm -fixplanes 4 -maskfile "$tmp/mask.pbm" "$tmp/q4.ppm" 2>/dev/null > planes4-mask.iff

# TGA: types 1, 2, 3 and their run-length forms 9, 10, 11 at 8, 24 and 32
# bits, bottom-up from netpbm (which writes an ID field too), top-down from
# ImageMagick.  (ImageMagick's own bottom-up files store the top row first,
# so none is used.)  15- and 16-bit pixels and the odd headers are made byte
# by byte in the tests.
pnmquant 200 "$tmp/source.ppm" 2>/dev/null > "$tmp/q200.ppm"
pamtotga -cmap -norle "$tmp/q200.ppm" 2>/dev/null > mapped.tga
pamtotga -cmap "$tmp/q200.ppm" 2>/dev/null > mapped-rle.tga
pamtotga -cmap16 -norle "$tmp/q200.ppm" 2>/dev/null > mapped16.tga
pamtotga -rgb -norle "$tmp/source.ppm" > rgb.tga
pamtotga -rgb "$tmp/source.ppm" > rgb-rle.tga
pamtotga -mono -norle "$tmp/source.pgm" > grey.tga
pamtotga -mono "$tmp/source.pgm" > grey-rle.tga
convert "$tmp/source.ppm" \( -size 13x7 gradient:white-black \) -alpha off -compose CopyOpacity -composite \
  pam:- | pamtotga -norle > rgba.tga
convert "$tmp/source.ppm" -type Palette -compress RLE -orient TopLeft mapped-rle-top.tga
convert "$tmp/source.ppm" -orient TopLeft rgb-top.tga
convert rgba.tga -compress RLE -orient TopLeft rgba-rle-top.tga

# Radiance: ImageMagick writes run-length scan lines (and GAMMA and PRIMARIES
# lines the reader skips).  Flat and XYZE pictures are made byte by byte in
# the tests.
convert "$tmp/source.ppm" rle.hdr

# OpenEXR: no Debian tool writes an EXR from scratch.  rgb.exr (ZIP),
# rgba.exr (PIZ) and window.exr (RLE, data window at (10, 20)), 13 x 7, were
# written once through OpenEXR's C RGBA writer with the pattern and writer of
# WriteEXR in ../../map_reader_fixture.cpp, which the EXR tests use at run time.
