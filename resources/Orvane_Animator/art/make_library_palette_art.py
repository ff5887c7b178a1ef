#!/usr/bin/env python3
# Draws the pictures of the library palettes' folder entries, 64 by 64: a
# sub-folder and the way back to the parent folder (run from this folder; the
# outputs are committed, this only documents how they were made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

BACK = (236, 236, 236, 255)
EDGE = (70, 60, 40, 255)
BODY = (232, 192, 86, 255)
TAB = (214, 170, 60, 255)
ARROW = (40, 90, 170, 255)


def folder(x, y):
    if 14 <= y <= 19 and 8 <= x <= 28:
        return EDGE if y == 14 or x in (8, 28) else TAB
    if 19 <= y <= 52 and 8 <= x <= 56:
        return EDGE if y in (19, 52) or x in (8, 56) else BODY
    return BACK


def parent(x, y):
    # The folder with an arrow pointing up and to the left.
    shaft = 30 <= x <= 34 and 28 <= y <= 46
    head = 22 <= y <= 30 and abs(x - 32) <= (y - 22) + 1
    if shaft or head:
        return ARROW
    return folder(x, y)


png('library_folder_4003.png', 64, 64, folder)
png('library_parent_4004.png', 64, 64, parent)
