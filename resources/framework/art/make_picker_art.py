#!/usr/bin/env python3
# Draws the colour picker's panel icons and its drop mark (run from this
# folder; the PNG files are committed, this only documents how they were made).
import colorsys, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

S = 22
EDGE = (40, 40, 40, 255)

def framed(inner):
    def pixel(x, y):
        if x in (0, S - 1) or y in (0, S - 1):
            return EDGE
        return inner(x, y)
    return pixel

def rgb(x, y):  # three bars, red, green, blue
    bars = [(220, 40, 40), (40, 180, 60), (50, 80, 220)]
    b = bars[min((y - 1) * 3 // (S - 2), 2)]
    fill = (x - 1) / (S - 3)
    return (*[int(c * fill + 235 * (1 - fill)) for c in b], 255)

def hsv(x, y):  # a hue wheel cut into a square
    h = (x - 1) / (S - 2)
    v = 1 - (y - 1) / (S - 2) * 0.6
    return (*[int(c * 255) for c in colorsys.hsv_to_rgb(h, 1, v)], 255)

def cmyk(x, y):  # four quarters, cyan, magenta, yellow, black
    q = (x >= S // 2) + 2 * (y >= S // 2)
    return [(0, 200, 230, 255), (220, 0, 160, 255), (250, 220, 0, 255), (30, 30, 30, 255)][q]

def mixer(x, y):  # hue across, lightness down, as the field itself
    h = (x - 1) / (S - 2)
    l = 1 - (y - 1) / (S - 3)
    return (*[int(c * 255) for c in colorsys.hls_to_rgb(h, l, 1)], 255)

def swatch(x, y):  # a grid of cells
    cx, cy = (x - 1) // 5, (y - 1) // 5
    if (x - 1) % 5 == 4 or (y - 1) % 5 == 4:
        return (90, 90, 90, 255)
    r, g, b = colorsys.hsv_to_rgb(((cx + 4 * cy) % 16) / 16, 0.8, 0.95)
    return (int(r * 255), int(g * 255), int(b * 255), 255)

for name, fn in [('picker_rgb', rgb), ('picker_hsv', hsv), ('picker_cmyk', cmyk), ('picker_mixer', mixer),
                 ('picker_swatch', swatch)]:
    png(name + '.png', S, S, framed(fn))

# The drop mark's end pieces, 24 x 12: on the left the top and bottom caps of
# an upright mark (12 x 6 each), on the right the left and right caps of a
# lying one (6 x 12 each).  Dark arrows on clear ground.
CLEAR = (0, 0, 0, 0)
DARK = (51, 51, 51, 255)

def mark(x, y):
    if x < 12:
        dy = y if y < 6 else 11 - y
        return DARK if abs(x - 5.5) <= dy and dy <= 5 else CLEAR
    dx = x - 12 if x < 18 else 23 - x
    return DARK if abs(y - 5.5) <= dx else CLEAR

png('picker_mark.png', 24, 12, mark)
