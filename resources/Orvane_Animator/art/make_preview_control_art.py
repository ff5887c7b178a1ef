#!/usr/bin/env python3
# Draws the 14 x 14 buttons of a 3-D view's preview strip (run from this
# folder; the outputs are committed, this only documents how they were made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

FACE, EDGE, INK = (214, 214, 220, 255), (110, 110, 120, 255), (30, 30, 40, 255)


def button(glyph):
    def pixel(x, y):
        if x in (0, 13) or y in (0, 13):
            return EDGE
        return INK if glyph(x, y) else FACE
    return pixel


def right(x, y, left=4, tip=9):  # a triangle pointing right
    return left <= x <= tip and abs(y - 6.5) <= (tip - x) * 0.7 + 0.5


def left(x, y, right_=9, tip=4):
    return tip <= x <= right_ and abs(y - 6.5) <= (x - tip) * 0.7 + 0.5


glyphs = {
    'play': lambda x, y: right(x, y, 4, 10) or (x in (2,) and 4 <= y <= 9),        # 130 play or pause
    'step_forward': lambda x, y: right(x, y, 3, 8) or (x == 10 and 3 <= y <= 10),  # 131
    'step_back': lambda x, y: left(x, y, 10, 5) or (x == 3 and 3 <= y <= 10),      # 132
    'last': lambda x, y: right(x, y, 2, 7) or right(x, y, 6, 10) or (x == 11 and 3 <= y <= 10),  # 133
    'first': lambda x, y: left(x, y, 11, 6) or left(x, y, 7, 3) or (x == 2 and 3 <= y <= 10),    # 134
}
for name, glyph in glyphs.items():
    png('view_preview_%s.png' % name, 14, 14, button(glyph))
