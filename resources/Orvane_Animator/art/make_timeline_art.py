#!/usr/bin/env python3
# Draws the 16 x 16 tool icons of the layout and path windows (run from this
# folder; the outputs are committed, this only documents how they were made):
# a grey button with a dark frame and a glyph of bars and dots that differs
# by id, so that every button can be told apart.  The pressed and toggled
# forms are the same glyph on a darker face.
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

FRAME = (70, 70, 70, 255)

def icon(n, dark):
    face = (150, 150, 150, 255) if dark else (215, 215, 215, 255)
    hue = ((n * 53) % 200 + 30, (n * 97) % 200 + 30, (n * 151) % 200 + 30, 255)
    bits = n * 2654435761 & 0xffff
    def pixel(x, y):
        if x in (0, 15) or y in (0, 15):
            return FRAME
        # A 4 x 4 pattern of 3 x 3 cells chosen by the id's bits.
        cx, cy = (x - 2) // 3, (y - 2) // 3
        if 0 <= cx < 4 and 0 <= cy < 4 and (x - 2) % 3 != 2 and (y - 2) % 3 != 2 and bits >> (cy * 4 + cx) & 1:
            return hue
        return face
    return pixel

ids = list(range(263, 289)) + [340, 341] + list(range(610, 636)) + list(range(700, 711)) + list(range(800, 818))
for n in ids:
    # The path window's second icon of each toggle (801, 803, ...) and the
    # pressed first button (710) show the darker face.
    dark = (800 <= n <= 817 and n % 2 == 1) or n == 710
    png('tool_%d.png' % n, 16, 16, icon(n, dark))
