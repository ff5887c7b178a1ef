#!/usr/bin/env bash
# Makes the image and movie fixtures of the format engine tests with the
# tools they are compared against (ImageMagick, netpbm, ffmpeg).  The files
# are committed; run again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert
src() { $IM rose: -resize 23x15\! "$@"; }
alpha() { $IM rose: -resize 23x15\! -alpha set -channel A -fx "(i+j)/(w+h)" +channel "$@"; }

# PNG: palette, grey, alpha, 16 bits, interlaced.
for b in 1 2 4 8; do src -colors $((1 << b)) -define png:bit-depth=$b -define png:color-type=3 png_pal$b.png; done
for b in 1 2 4 8 16; do src -colorspace gray -define png:bit-depth=$b -define png:color-type=0 png_grey$b.png; done
src -define png:color-type=2 png_rgb8.png
src -depth 16 -define png:color-type=2 png_rgb16.png
alpha -define png:color-type=6 png_rgba8.png
alpha -depth 16 -define png:color-type=6 png_rgba16.png
alpha -colorspace gray -define png:color-type=4 png_greyalpha8.png
src -interlace PNG png_interlaced.png

# JPEG: grey, RGB, progressive, Adobe CMYK.
src -colorspace gray jpeg_grey.jpg
src jpeg_rgb.jpg
src -interlace JPEG jpeg_progressive.jpg
src -colorspace CMYK jpeg_cmyk.jpg

# TIFF: strips and tiles; LZW, Deflate, PackBits; 8 and 16 bits; alpha.
src -compress LZW tiff_lzw.tif
src -compress Zip tiff_deflate.tif
src -compress RLE tiff_packbits.tif
src -depth 16 -compress LZW tiff_16.tif
src -compress LZW -define tiff:tile-geometry=16x16 tiff_tiles.tif
alpha -compress LZW tiff_alpha.tif

# BMP: 1 to 32 bits and RLE8.
src -colors 2 -type Palette BMP3:bmp_1.bmp
src -colors 16 -type Palette BMP3:bmp_4.bmp
src -colors 200 -type Palette BMP3:bmp_8.bmp
src -colors 200 -type Palette -compress RLE BMP3:bmp_rle8.bmp
src -define bmp:subtype=RGB555 bmp_16.bmp
src BMP3:bmp_24.bmp
alpha -define bmp:format=bmp4 bmp_32.bmp

# TGA from netpbm (ImageMagick stores the rows of its TGA files the wrong way
# up): types 1, 2, 3 and their run-length forms 9, 10, 11; the *_top files
# are the same pictures with their rows stored from the top (descriptor bit
# 5), made by flip_tga.py.
tga() { src -colors 200 ppm:- | pamtotga "$@"; }
tga -cmap -norle > tga_1.tga
tga -rgb -norle > tga_2.tga
tga -mono -norle > tga_3.tga
tga -cmap > tga_9.tga
tga -rgb > tga_10.tga
tga -mono > tga_11.tga
for t in 1 2 3; do python3 flip_tga.py tga_$t.tga tga_${t}_top.tga; done

# PICT (version 2, after its 512-byte header).
src PICT:pict_rgb.pict

# ILBM from netpbm: indexed planes and 24-bit planes, raw and ByteRun1.
src -colors 16 ppm:- | ppmtoilbm -nocompress > ilbm_indexed.iff
src -colors 16 ppm:- | ppmtoilbm -compress > ilbm_indexed_rle.iff
src ppm:- | ppmtoilbm -24force -compress > ilbm_24.iff

# Radiance HDR (new-style run-length lines).
src -define quantum:format=floating-point hdr_rose.hdr

# Movies from ffmpeg: three frames of a test pattern.
mov() { ffmpeg -v error -y -f lavfi -i "${SOURCE:-testsrc}=size=${3:-40x24}:rate=25" -frames:v 3 "${@:4}" -c:v "$1" "$2"; }
mov qtrle mov_rle24.mov 40x24 -pix_fmt rgb24
mov qtrle mov_rle32.mov 40x24 -pix_fmt argb
mov qtrle mov_rle16.mov 40x24 -pix_fmt rgb555be
mov rawvideo mov_raw24.mov 33x17 -pix_fmt rgb24
SOURCE=gradients mov mjpeg mov_jpeg.mov 40x24 -tag:v jpeg -pix_fmt yuvj420p
mov png mov_png.mov 40x24 -pix_fmt rgba

# JPEG: Adobe CMYK white and black; a picture whose second scan names a
# Huffman table that was never defined, so the library fails while lines are
# read (made by break_second_scan.py).
$IM -size 4x2 xc:white -colorspace CMYK jpeg_cmyk_white.jpg
$IM -size 4x2 xc:black -colorspace CMYK jpeg_cmyk_black.jpg
printf '0;\n1;\n2;\n' > /tmp/scans.txt
src ppm:- | cjpeg -scans /tmp/scans.txt > jpeg_scans.jpg
python3 break_second_scan.py jpeg_scans.jpg jpeg_broken_scan.jpg
rm jpeg_scans.jpg /tmp/scans.txt
python3 add_second_scan.py jpeg_rgb.jpg jpeg_late_scan.jpg

# OpenEXR through the library's own writer.
g++ make_exr.cpp $(pkg-config --cflags --libs OpenEXR) -o /tmp/make_exr && /tmp/make_exr && rm /tmp/make_exr
# The suite's own formats.
python3 make_own_formats.py
