#!/usr/bin/env python3
# Draws the gradient control's key markers, 9 x 8: triangles pointing at the
# bar, light when the key is not selected, dark when it is (run from this
# folder; the PNG files are committed, this only documents how they were made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

W, H = 9, 8
CLEAR = (0, 0, 0, 0)
EDGE = (0, 0, 0, 255)

def marker(fill, down):
    def pixel(x, y):
        row = H - 1 - y if down else y  # 0 at the point
        half = row * (W // 2) / (H - 1)
        d = abs(x - W // 2)
        if d > half + 0.01:
            return CLEAR
        if d > half - 1 or row == H - 1:
            return EDGE
        return fill
    return pixel

LIGHT, DARK = (235, 235, 235, 255), (60, 60, 60, 255)
png('gradient_marker_top.png', W, H, marker(LIGHT, True))
png('gradient_marker_top_selected.png', W, H, marker(DARK, True))
png('gradient_marker_bottom.png', W, H, marker(LIGHT, False))
png('gradient_marker_bottom_selected.png', W, H, marker(DARK, False))
