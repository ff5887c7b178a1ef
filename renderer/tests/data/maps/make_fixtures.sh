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
