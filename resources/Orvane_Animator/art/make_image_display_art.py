#!/usr/bin/env python3
# Draws the 14 x 14 buttons of the image display windows' button column
# (icons 10000-10034; run from this folder; the outputs are committed, this
# only documents how they were made).  Odd ids of a tool pair are the
# pressed look: ink and face swapped.
import math, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

FACE, EDGE, INK = (214, 214, 220, 255), (110, 110, 120, 255), (30, 30, 40, 255)
PRESSED_FACE, PRESSED_INK = (90, 90, 110, 255), (240, 240, 244, 255)


def button(glyph, pressed=False, colour=None):
    def pixel(x, y):
        if x in (0, 13) or y in (0, 13):
            return EDGE
        if glyph(x, y):
            return colour(x, y) if colour else (PRESSED_INK if pressed else INK)
        return PRESSED_FACE if pressed else FACE
    return pixel


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= 0.6


def info(x, y):  # an "i"
    return x in (6, 7) and (y in (3, 4) or 6 <= y <= 10)


def colour_bars(x, y):
    return 3 <= x <= 10 and 3 <= y <= 10


def bar_colour(x, y):
    return [(220, 40, 40, 255), (40, 180, 40, 255), (40, 60, 220, 255)][min(2, (x - 3) * 3 // 8)]


def checker(x, y):  # alpha
    return 3 <= x <= 10 and 3 <= y <= 10 and ((x // 2 + y // 2) % 2 == 0)


def floppy(x, y):  # save
    return 3 <= x <= 10 and 3 <= y <= 10 and not (5 <= x <= 8 and 3 <= y <= 5)


def arrow(x, y):  # readout: a pointer
    return 3 <= y <= 10 and 3 <= x <= 3 + (y - 3) * 0.7 or (x in (7, 8) and 8 <= y <= 11)


def magnifier(x, y):
    return ring(6, 6, 3)(x, y) or (x == y and 8 <= x <= 11)


def hand(x, y):
    return (4 <= x <= 9 and 6 <= y <= 10) or (x in (4, 6, 8) and 3 <= y <= 6) or (x == 10 and 5 <= y <= 8)


def dropper(x, y):
    return abs(x + y - 13) <= 1 and 3 <= x <= 10 or disc(9, 4, 1.5)(x, y)


def exposure(x, y):  # a dial
    return ring(6.5, 6.5, 4)(x, y) or (x == 7 and 3 <= y <= 7)


def play(x, y):
    return 4 <= x <= 10 and abs(y - 6.5) <= (10 - x) * 0.7 + 0.5


def gamma(x, y):  # a curve
    return 2 <= x <= 11 and abs(y - (11 - 8 * ((x - 2) / 9.0) ** 0.45)) <= 0.7


def probe(x, y):  # a sphere over a cross
    return ring(6.5, 6.5, 4)(x, y) or (y == 7 and 2 <= x <= 11)


def target(x, y):  # track: a cross in a ring
    return ring(6.5, 6.5, 4.5)(x, y) or (x in (6, 7) and 2 <= y <= 11) or (y in (6, 7) and 2 <= x <= 11)


def path(x, y):  # paths: a zigzag through three points
    pts = [(2, 10), (6, 4), (11, 8)]
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        if min(ax, bx) <= x <= max(ax, bx):
            t = (x - ax) / float(bx - ax)
            if abs(y - (ay + t * (by - ay))) <= 0.8:
                return True
    return False


def pattern_box(x, y):  # pattern boxes: a small square round a dot
    return (x in (4, 9) and 4 <= y <= 9) or (y in (4, 9) and 4 <= x <= 9) or (x in (6, 7) and y in (6, 7))


def search_box(x, y):  # search boxes: a dotted square
    return ((x in (2, 11) and 2 <= y <= 11) or (y in (2, 11) and 2 <= x <= 11)) and (x + y) % 2 == 0


def name_text(x, y):  # names: an "A"
    return 3 <= y <= 11 and (abs(x - (6.5 - (y - 3) * 0.45)) <= 0.6 or abs(x - (6.5 + (y - 3) * 0.45)) <= 0.6
                             or (y == 8 and 5 <= x <= 8))


def sliders(x, y):  # options: two sliders
    return (y in (4, 9) and 2 <= x <= 11) or (x in (4, 5) and 2 <= y <= 6) or (x in (8, 9) and 7 <= y <= 11)


def smooth_wave(x, y):  # smooth: a gentle wave
    return 2 <= x <= 11 and abs(y - (6.5 + 3 * math.sin((x - 2) / 9.0 * 2 * math.pi))) <= 0.8


def blank(x, y):
    return False


icons = {
    10000: (info, False, None),
    10001: (colour_bars, False, bar_colour),
    10002: (checker, False, None),
    10003: (blank, False, None), 10004: (blank, False, None),
    10005: (floppy, False, None),
    10006: (arrow, False, None), 10007: (arrow, True, None),
    10008: (magnifier, False, None), 10009: (magnifier, True, None),
    10010: (hand, False, None), 10011: (hand, True, None),
    10012: (dropper, False, None), 10013: (dropper, True, None),
    10014: (play, False, None), 10015: (play, True, None),
    10016: (exposure, False, None), 10017: (exposure, True, None),
    10032: (gamma, False, None), 10033: (gamma, True, None),
    10034: (probe, False, None),
}
# The tracker's own pairs: the even id is the "on" look, the odd one "off".
tracker = {10018: target, 10020: path, 10022: pattern_box, 10024: search_box, 10026: name_text, 10028: sliders,
           10030: smooth_wave}
for n, glyph in tracker.items():
    icons[n] = (glyph, True, None)
    icons[n + 1] = (glyph, False, None)
for n, (glyph, pressed, colour) in icons.items():
    png('image_display_%d.png' % n, 14, 14, button(glyph, pressed, colour))
