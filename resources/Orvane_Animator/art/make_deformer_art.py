#!/usr/bin/env python3
# Draws the pictures of the deformer options dialogs (run from this folder;
# the outputs are committed, this only documents how they were made).
import math, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

SIZE = 64
CLEAR = (0, 0, 0, 0)
FILL = (90, 140, 210, 255)
EDGE = (40, 60, 110, 255)


def taper(smooth, sine):
    # A column widening towards the top by the taper's growth curve.
    def growth(f):
        if smooth and sine:
            return (math.sin(math.radians(f * 180 - 90)) + 1) * 0.5
        if smooth:
            return math.sin(math.radians(f * 90 - 90)) + 1
        if sine:
            return math.sin(math.radians(f * 90))
        return f

    def pixel(x, y):
        f = (SIZE - 6 - y) / (SIZE - 12)
        if f < 0 or f > 1:
            return CLEAR
        half = 8 + 18 * growth(f)
        d = abs(x - SIZE / 2 + 0.5)
        if d <= half - 1.5:
            return FILL
        return EDGE if d <= half else CLEAR
    return pixel


def bend(centred):
    # A band laid onto a quarter arc, from its low end or about its middle.
    radius = 40.0

    def pixel(x, y):
        cx, cy = (SIZE - 6, SIZE - 6) if not centred else (SIZE - 4, SIZE / 2)
        d = math.hypot(x - cx, y - cy)
        angle = math.degrees(math.atan2(cy - y, cx - x))
        span = (0, 90) if not centred else (-45, 45)
        if not span[0] <= angle <= span[1]:
            return CLEAR
        if abs(d - radius) <= 4:
            return FILL
        return EDGE if abs(d - radius) <= 5.5 else CLEAR
    return pixel


def bulge(cosine):
    # A column swelling in its middle by the sine or raised-cosine profile.
    def pixel(x, y):
        f = (SIZE - 6 - y) / (SIZE - 12)
        if f < 0 or f > 1:
            return CLEAR
        a = f * math.pi
        g = (1 - math.cos(2 * a)) / 2 if cosine else math.sin(a)
        half = 9 + 16 * g
        d = abs(x - SIZE / 2 + 0.5)
        if d <= half - 1.5:
            return FILL
        return EDGE if d <= half else CLEAR
    return pixel


for index, (smooth, sine) in enumerate([(0, 0), (1, 0), (0, 1), (1, 1)]):
    png('taper_shape_%d.png' % index, SIZE, SIZE, taper(smooth, sine))
png('bend_plain.png', SIZE, SIZE, bend(False))
png('bend_centred.png', SIZE, SIZE, bend(True))
png('bulge_sine.png', SIZE, SIZE, bulge(False))
png('bulge_cosine.png', SIZE, SIZE, bulge(True))
