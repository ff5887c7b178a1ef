#!/usr/bin/env python3
# Draws the channel tree's folder image (run from this folder; the PNG file is
# committed, this only documents how it was made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

W, H = 16, 12
CLEAR = (0, 0, 0, 0)
EDGE = (120, 90, 30, 255)
BODY = (240, 200, 90, 255)
TAB = (220, 175, 70, 255)

def folder(x, y):
    if y < 2:  # the tab on the left
        if x > 6:
            return CLEAR
        return EDGE if y == 0 or x in (0, 6) else TAB
    if x in (0, W - 1) or y in (2, H - 1):
        return EDGE
    return BODY

png('channel_folder.png', W, H, folder)
