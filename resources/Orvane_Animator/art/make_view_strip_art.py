#!/usr/bin/env python3
# Draws the 15 x 15 icons of the 3-D view windows' control strip (run from
# this folder; the outputs are committed, this only documents how they were
# made).  Each control has a plain look and a pressed or "on" look.
import math, os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


FACE, EDGE, INK = (214, 214, 220, 255), (110, 110, 120, 255), (30, 30, 40, 255)
DOWN, LIGHT = (90, 90, 110, 255), (240, 240, 250, 255)

def button(glyph, pressed=False):
    def pixel(x, y):
        if x in (0, 14) or y in (0, 14):
            return EDGE
        if glyph(x, y):
            return LIGHT if pressed else INK
        return DOWN if pressed else FACE
    return pixel

def near(x, y, cx, cy, r, width=0.7):
    return abs(math.hypot(x - cx, y - cy) - r) <= width

def zoom(x, y):  # a magnifier
    return near(x, y, 6, 6, 3) or (x == y and 9 <= x <= 12) or (x == y + 1 and 9 <= x <= 12)

def preview(x, y):  # a play triangle
    return 4 <= x <= 11 and abs(y - 7) <= (11 - x) * 0.6 + 0.4

def shading(x, y):  # a shaded ball
    d = math.hypot(x - 7, y - 7)
    return d <= 4.5 and (d > 3.5 or (x + y) > 15)

def snapshot(x, y):  # a camera body with its lens
    return (3 <= y <= 11 and x in (2, 12)) or (y in (3, 11) and 2 <= x <= 12) or near(x, y, 7, 7, 2) or (y == 2 and 5 <= x <= 8)

def rotoscope(x, y):  # a film frame with sprocket holes
    return x in (2, 12) and 2 <= y <= 12 or (x in (3, 11) and y % 3 == 0) or (5 <= x <= 9 and 4 <= y <= 10 and (x in (5, 9) or y in (4, 10)))

def field_chart(x, y):  # nested frames
    return any((x in (a, 14 - a) and a <= y <= 14 - a) or (y in (a, 14 - a) and a <= x <= 14 - a) for a in (2, 5))

def effector(x, y):  # a cross-hair
    return x == 7 and 2 <= y <= 12 or y == 7 and 2 <= x <= 12 or near(x, y, 7, 7, 3.5, 0.5)

def view_size(x, y):  # four corner brackets
    cx, cy = min(x, 14 - x), min(y, 14 - y)
    return (cx == 2 and 2 <= cy <= 4) or (cy == 2 and 2 <= cx <= 4)

def arrows(dirs):
    def glyph(x, y):
        hit = False
        for dx, dy in dirs:
            for t in range(1, 6):
                if (x, y) == (7 + dx * t, 7 + dy * t):
                    hit = True
            tip = (7 + dx * 5, 7 + dy * 5)
            if abs(x - tip[0]) + abs(y - tip[1]) == 1 and (x - 7) * dx + (y - 7) * dy >= 4:
                hit = True
        return hit or (x, y) == (7, 7)
    return glyph

camera_modes = [
    lambda x, y: near(x, y, 7, 7, 4) or (x, y) == (7, 7),        # 170 orbit
    arrows([(1, 0), (-1, 0), (0, 1), (0, -1)]),                  # 171 pan
    arrows([(0, 1), (0, -1)]),                                   # 172 dolly
    lambda x, y: near(x, y, 7, 8, 4) and y <= 8 or (x, y) in ((10, 9), (12, 9), (11, 10)),  # 173 roll
    arrows([(1, 1), (-1, -1)]),                                  # 174 zoom
    arrows([(0, -1)]),                                           # 175 tilt
    arrows([(1, 0), (-1, 0)]),                                   # 176 track
]

pairs = [('zoom', zoom, 4002, 3002), ('shading', shading, 4006, 3006), ('snapshot', snapshot, 140, 139),
         ('field_chart', field_chart, 138, 137), ('view_size', view_size, 145, 144)]
for name, glyph, plain, down in pairs:
    png('view_%s.png' % name, 15, 15, button(glyph))
    png('view_%s_on.png' % name, 15, 15, button(glyph, True))
for name, glyph in (('preview', preview), ('rotoscope', rotoscope), ('effector', effector)):
    png('view_%s.png' % name, 15, 15, button(glyph))
for i, glyph in enumerate(camera_modes):
    png('view_camera_mode_%d.png' % i, 15, 15, button(glyph))
