#!/usr/bin/env python3
"""Writes the text tool's Type 1 test fonts beside this script.

Each font is written as t1asm's clear-text form and assembled (and
encrypted) by t1asm from t1utils into a PFB file:
  glyphs.pfb          StandardEncoding: A, B, O, space, X (a figure-eight
                      drawn as one self-crossing contour), eacute, Oslash,
                      acute and Aacute (a seac of A and acute)
  custom.pfb          a custom encoding array: gA at 65, gB at 66
  fonttype3.pfb       glyphs.pfb's text with FontType 3
  truncated.pfb       glyphs.pfb cut in the middle of its binary segment
  slanted.pfb         glyphs.pfb's glyphs under FontMatrix
                      [0.002 0 0.0005 0.001 0.05 0.1]: wide, slanted, moved
  matrix100.pfb       glyphs.pfb's glyphs under FontMatrix [100 0 0 100 0 0],
                      more than FreeType's fixed-point numbers hold
Run it again after changing a glyph; the outputs are kept in the tree.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Charstrings in t1asm's notation: hsbw first, endchar last.
STANDARD_GLYPHS = {
    ".notdef": "0 500 hsbw endchar",
    "space": "0 250 hsbw endchar",
    # A: a triangle with a triangular hole.
    "A": "0 600 hsbw 0 0 rmoveto 300 700 rlineto 300 -700 rlineto closepath "
         "200 100 rmoveto 200 0 rlineto -100 300 rlineto closepath endchar",
    # B: a stem and one cubic bowl.
    "B": "50 550 hsbw 0 0 rmoveto 250 0 rlineto 200 0 200 700 -200 700 rrcurveto "
         "-250 0 rlineto closepath endchar",
    # O: two rings of cubics.
    "O": "40 700 hsbw 0 350 rmoveto 0 200 150 350 310 350 rrcurveto "
         "160 0 150 -150 150 -350 rrcurveto 0 -200 -150 -350 -310 -350 rrcurveto "
         "-160 0 -150 150 -150 350 rrcurveto closepath "
         "100 0 rmoveto 0 -150 90 -250 210 -250 rrcurveto 120 0 110 100 110 250 rrcurveto "
         "0 150 -110 250 -210 250 rrcurveto -120 0 -110 -100 -110 -250 rrcurveto closepath endchar",
    # X: one contour that crosses itself (a figure-eight, drawn as a bow).
    "X": "0 600 hsbw 0 0 rmoveto 500 700 rlineto 0 -700 rlineto -500 700 rlineto closepath endchar",
    # eacute: a small square high up; Oslash (code 233 of StandardEncoding):
    # a wide low bar.
    "eacute": "0 500 hsbw 100 500 rmoveto 200 0 rlineto 0 200 rlineto -200 0 rlineto closepath endchar",
    "Oslash": "0 700 hsbw 0 0 rmoveto 650 0 rlineto 0 100 rlineto -650 0 rlineto closepath endchar",
    "acute": "0 300 hsbw 100 750 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar",
    "Aacute": "0 600 hsbw 0 150 50 65 194 seac",
}

CUSTOM_GLYPHS = {
    ".notdef": "0 500 hsbw endchar",
    "gA": "0 400 hsbw 0 0 rmoveto 300 0 rlineto 0 300 rlineto -300 0 rlineto closepath endchar",
    "gB": "0 400 hsbw 0 0 rmoveto 300 0 rlineto 0 100 rlineto -300 0 rlineto closepath endchar",
}


def font_text(name, full_name, glyphs, encoding, font_type=1, matrix="0.001 0 0 0.001 0 0"):
    lines = [
        "%!PS-AdobeFont-1.0: " + name + " 001.000",
        "11 dict begin",
        "/FontInfo 6 dict dup begin",
        "/version (001.000) readonly def",
        "/FullName (" + full_name + ") readonly def",
        "/FamilyName (" + name + ") readonly def",
        "/Weight (Regular) readonly def",
        "/ItalicAngle 0 def",
        "/isFixedPitch false def",
        "end readonly def",
        "/FontName /" + name + " def",
    ]
    if encoding is None:
        lines.append("/Encoding StandardEncoding def")
    else:
        lines.append("/Encoding 256 array")
        lines.append("0 1 255 {1 index exch /.notdef put} for")
        for code, glyph in encoding:
            lines.append("dup %d /%s put" % (code, glyph))
        lines.append("readonly def")
    lines += [
        "/PaintType 0 def",
        "/FontType %d def" % font_type,
        "/FontMatrix [" + matrix + "] readonly def",
        "/FontBBox {0 -200 1000 900} readonly def",
        "currentdict end",
        "currentfile eexec",
        "dup /Private 8 dict dup begin",
        "/RD {string currentfile exch readstring pop} executeonly def",
        "/ND {noaccess def} executeonly def",
        "/NP {noaccess put} executeonly def",
        "/BlueValues [] def",
        "/MinFeature {16 16} def",
        "/password 5839 def",
        "2 index /CharStrings %d dict dup begin" % len(glyphs),
    ]
    for glyph, code in glyphs.items():
        lines.append("/%s {\n\t%s\n\t} ND" % (glyph, code))
    lines += [
        "end",
        "end",
        "readonly put",
        "noaccess put",
        "dup /FontName get exch definefont pop",
        "mark currentfile closefile",
    ]
    return "\n".join(lines) + "\n"


def assemble(text, out_name):
    source = os.path.join(HERE, out_name + ".t1asm")
    with open(source, "w") as f:
        f.write(text)
    subprocess.run(["t1asm", "-b", source, os.path.join(HERE, out_name)], check=True)
    os.remove(source)


def main():
    assemble(font_text("TestGlyphs", "Test Glyphs Regular", STANDARD_GLYPHS, None), "glyphs.pfb")
    assemble(font_text("TestCustom", "Test Custom Regular", CUSTOM_GLYPHS, [(65, "gA"), (66, "gB")]), "custom.pfb")
    assemble(font_text("TestType3", "Test Type Three", STANDARD_GLYPHS, None, font_type=3), "fonttype3.pfb")
    assemble(font_text("TestSlanted", "Test Slanted", STANDARD_GLYPHS, None, matrix="0.002 0 0.0005 0.001 0.05 0.1"),
             "slanted.pfb")
    assemble(font_text("TestLarge", "Test Large", STANDARD_GLYPHS, None, matrix="100 0 0 100 0 0"), "matrix100.pfb")
    with open(os.path.join(HERE, "glyphs.pfb"), "rb") as f:
        whole = f.read()
    with open(os.path.join(HERE, "truncated.pfb"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
