#!/usr/bin/env python3
# Draws the framework's control pictures as small PNG files (run from this
# folder; the PNG files are committed, this only documents how they were made).
import os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


CLEAR = (0, 0, 0, 0)

def on_line(x, y, pts):
    # True when (x, y) lies on the polyline within half a pixel.
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 or 1
        for i in range(steps + 1):
            px = x0 + (x1 - x0) * i / steps
            py = y0 + (y1 - y0) * i / steps
            if round(px) == x and round(py) == y:
                return True
    return False

# Fallback picture: a grey framed square with a cross.
png('fallback.png', 16, 16, lambda x, y: (96, 96, 96, 255) if x in (0, 15) or y in (0, 15) or x == y or x == 15 - y
    else (208, 208, 208, 255))
# Check mark, 8 x 8, on clear ground.
check = [(1, 4), (3, 6), (6, 1)]
png('check_mark.png', 8, 8, lambda x, y: (0, 0, 0, 255) if on_line(x, y, check) or on_line(x, y - 1, check) else CLEAR)
# OK: a green tick; Cancel: a red cross; 12 x 12.
tick = [(1, 6), (4, 9), (10, 2)]
png('ok.png', 12, 12, lambda x, y: (0, 140, 40, 255) if on_line(x, y, tick) or on_line(x, y - 1, tick) else CLEAR)
png('cancel.png', 12, 12, lambda x, y: (200, 30, 30, 255) if abs(x - y) <= 0 or abs(x - (11 - y)) <= 0 or
    (1 <= x <= 10 and (abs(x - y) == 1 or abs(x - (11 - y)) == 1)) else CLEAR)
# Meter fill, 24 x 12: a blue bar lit from above, darker ends.
def meter(x, y):
    shade = 255 - y * 14
    blue = (40, 90 + y * 6, shade, 255)
    if x < 3 or x > 20:
        return (20, 50, max(shade - 60, 0), 255)
    return blue
png('meter.png', 24, 12, meter)
# Class icons, 16 x 16: a framed tile in a colour of its own with a mark.
icons = {
    1010: (120, 120, 200), 2000: (60, 60, 60), 2002: (200, 120, 40), 2003: (200, 60, 160),
    2004: (160, 60, 200), 2005: (110, 110, 110), 2006: (40, 160, 160), 2007: (90, 140, 60),
    2008: (200, 170, 40), 2009: (60, 100, 200), 2010: (160, 160, 40), 2012: (0, 0, 0),
    2013: (40, 120, 160), 2014: (80, 80, 160), 2015: (120, 80, 40), 2016: (0, 140, 40),
    2017: (200, 30, 30), 2018: (100, 60, 140),
}
for ident, (r, g, b) in icons.items():
    mark = ident % 7
    def icon(x, y, r=r, g=g, b=b, mark=mark):
        if x in (1, 14) or y in (1, 14):
            return (r // 2, g // 2, b // 2, 255)
        if x in (0, 15) or y in (0, 15):
            return CLEAR
        if (x + y) % 7 == mark and 3 <= x <= 12 and 3 <= y <= 12:
            return (255, 255, 255, 255)
        return (r, g, b, 255)
    png('icon_%d.png' % ident, 16, 16, icon)
# Radio marks, 12 x 12: a ring on clear ground; selected with a dot,
# pressed filled grey, disabled in light grey.
def radio(ring, inside, dot):
    def pixel(x, y):
        d = ((x - 5.5) ** 2 + (y - 5.5) ** 2) ** 0.5
        if 4.6 <= d <= 5.9:
            return ring
        if d < 4.6:
            return dot if dot and d < 2.2 else inside
        return CLEAR
    return pixel
png('radio_selected.png', 12, 12, radio((0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 255)))
png('radio_off.png', 12, 12, radio((0, 0, 0, 255), (255, 255, 255, 255), None))
png('radio_pressed.png', 12, 12, radio((0, 0, 0, 255), (150, 150, 150, 255), None))
png('radio_disabled.png', 12, 12, radio((150, 150, 150, 255), (220, 220, 220, 255), None))

# Window frames: the frame parts (close, host and zoom boxes, normal and
# pressed, 12 units for layers 0, 2 and 5 and 10 for layer 3) and the
# grow-box pictures.
def box(size, mark, pressed):
    # A bevelled square button with a mark drawn by mark(x, y, size).
    def pixel(x, y):
        last = size - 1
        if x in (0, last) or y in (0, last):
            return (40, 40, 40, 255)
        light, dark = ((90, 90, 90), (235, 235, 235)) if pressed else ((250, 250, 250), (110, 110, 110))
        if x == 1 or y == 1:
            return light + (255,)
        if x == last - 1 or y == last - 1:
            return dark + (255,)
        if mark(x, y, size):
            return (30, 30, 30, 255)
        face = 150 if pressed else 200
        return (face, face, face, 255)
    return pixel

def cross(x, y, n):
    return 3 <= x <= n - 4 and 3 <= y <= n - 4 and (x == y or x == n - 1 - y)

def host(x, y, n):
    return 3 <= x <= n - 4 and y in (3, n // 2, n - 4) or (x == 3 and 3 <= y <= n - 4)

def zoom(x, y, n):
    inner = (3, 3, n - 4, n - 4)
    small = (3, 3, n // 2, n // 2)
    def frame(r):
        return (x in (r[0], r[2]) and r[1] <= y <= r[3]) or (y in (r[1], r[3]) and r[0] <= x <= r[2])
    return frame(inner) or frame(small)

parts = [(60, cross), (62, host), (64, zoom)]
for size, offset in ((12, 0), (10, 6)):
    for ident, mark in parts:
        png('frame_%d.png' % (ident + offset), size, size, box(size, mark, False))
        png('frame_%d.png' % (ident + offset + 1), size, size, box(size, mark, True))

# Grow boxes: 400 the corner grip; 401 to 404 stripes for one edge each
# (bottom, top, right, left), tiled into the box.
def grip(x, y):
    return (60, 60, 60, 255) if (x + y) % 4 == 0 and x + y >= 6 else (204, 204, 204, 255)
png('grow_400.png', 12, 12, grip)
png('grow_401.png', 4, 4, lambda x, y: (80, 80, 80, 255) if y % 2 == 0 else (204, 204, 204, 255))
png('grow_402.png', 4, 4, lambda x, y: (80, 80, 80, 255) if y % 2 == 1 else (204, 204, 204, 255))
png('grow_403.png', 4, 4, lambda x, y: (80, 80, 80, 255) if x % 2 == 0 else (204, 204, 204, 255))
png('grow_404.png', 4, 4, lambda x, y: (80, 80, 80, 255) if x % 2 == 1 else (204, 204, 204, 255))

# Popup arrow, 9 x 10: a black triangle pointing down.
png('popup_arrow.png', 9, 10, lambda x, y: (0, 0, 0, 255) if 2 <= y <= 6 and y - 2 <= x <= 8 - (y - 2) else CLEAR)
# Expanders, 12 x 12: a triangle pointing down (expanded) or right
# (collapsed); pressed ones dark grey; the middle frame points diagonally.
def triangle(down, colour):
    def px(x, y):
        if down:
            return colour if 3 <= y <= 8 and y - 3 <= x - 1 <= 9 - (y - 3) - 1 and x >= 1 + (y - 3) and x <= 10 - (y - 3) else CLEAR
        return colour if 3 <= x <= 8 and x - 3 <= y - 1 and y <= 10 - (x - 3) and y >= 1 + (x - 3) else CLEAR
    return px
BLACK, DARK = (40, 40, 40, 255), (120, 120, 120, 255)
png('expander_open.png', 12, 12, triangle(True, BLACK))
png('expander_closed.png', 12, 12, triangle(False, BLACK))
png('expander_open_pressed.png', 12, 12, triangle(True, DARK))
png('expander_closed_pressed.png', 12, 12, triangle(False, DARK))
png('expander_turning.png', 12, 12, lambda x, y: BLACK if 2 <= x <= 9 and 2 <= y <= 9 and x + y >= 11 else CLEAR)
# Outline marks, 11 x 11: the first mark a blue dot, the check mark a tick,
# the radio mark a ringed dot.
png('mark_dot.png', 11, 11, lambda x, y: (30, 80, 200, 255) if (x - 5) ** 2 + (y - 5) ** 2 <= 10 else CLEAR)
tick11 = [(1, 5), (4, 8), (9, 2)]
png('mark_check.png', 11, 11, lambda x, y: (0, 0, 0, 255) if on_line(x, y, tick11) or on_line(x, y - 1, tick11) else CLEAR)
png('mark_radio.png', 11, 11, lambda x, y: (0, 0, 0, 255) if 12 <= (x - 5) ** 2 + (y - 5) ** 2 <= 25 or
    (x - 5) ** 2 + (y - 5) ** 2 <= 4 else CLEAR)

# Cursors, 16 x 16, black outlines filled white: an open hand, a closed hand
# (fingers folded) and the help arrow with a question mark.
WHITE, INK = (255, 255, 255, 255), (0, 0, 0, 255)
def hand(closed):
    top = 6 if closed else 1
    def px(x, y):
        fingers = 3 <= x <= 12 and y >= top and (closed or x % 3 != 2 or y >= 6)
        palm = 2 <= x <= 13 and 6 <= y <= 14
        inside = fingers or palm
        if not inside:
            return CLEAR
        edge = not all(
            (3 <= xx <= 12 and yy >= top and (closed or xx % 3 != 2 or yy >= 6)) or (2 <= xx <= 13 and 6 <= yy <= 14)
            for xx, yy in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))
        return INK if edge else WHITE
    return px
png('hand_open.png', 16, 16, hand(False))
png('hand_closed.png', 16, 16, hand(True))
arrow = lambda x, y: 0 <= x <= 6 and x <= y <= 10 - x // 2
question = [(10, 4), (11, 3), (13, 3), (14, 4), (14, 6), (12, 8), (12, 10)]
png('help.png', 16, 16, lambda x, y: INK if arrow(x, y) and (x == 0 or x == y or y == 10 - x // 2) else WHITE
    if arrow(x, y) else INK if on_line(x, y, question) or (x == 12 and y == 13) else CLEAR)
