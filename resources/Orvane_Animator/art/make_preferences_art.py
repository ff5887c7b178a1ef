#!/usr/bin/env python3
# Draws the pictures of the preferences dialog (run from this folder; the
# outputs are committed, this only documents how they were made).
import os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


CLEAR = (0, 0, 0, 0)

def folder(colour):
    def pixel(x, y):
        if 2 <= y <= 4 and 1 <= x <= 6:
            return colour
        if 4 <= y <= 13 and 1 <= x <= 14:
            edge = y in (4, 13) or x in (1, 14)
            return (60, 60, 60, 255) if edge else colour
        return CLEAR
    return pixel

def missing(x, y):
    # The folder in grey with a red cross over it.
    if abs(x - y) <= 1 and 2 <= x <= 13 or abs(x + y - 15) <= 1 and 2 <= x <= 13:
        return (200, 30, 30, 255)
    return folder((170, 170, 170, 255))(x, y)

png('folder_found.png', 16, 16, folder((230, 190, 80, 255)))
png('folder_missing.png', 16, 16, missing)

def lock(closed):
    def pixel(x, y):
        if 8 <= y <= 14 and 3 <= x <= 12:
            return (90, 90, 100, 255)
        shackle = (x in (4, 5) or x in (10, 11)) and 3 <= y <= 8 or y in (2, 3) and 4 <= x <= 11
        if closed and shackle:
            return (90, 90, 100, 255)
        if not closed and shackle and not (x in (10, 11) and y >= 5):
            return (90, 90, 100, 255)
        return CLEAR
    return pixel

png('lock_open.png', 16, 16, lock(False))
png('lock_closed.png', 16, 16, lock(True))

# The list's column strip: the enabled box, the recursive box and the folder.
def strip(x, y):
    if y == 15:
        return (120, 120, 120, 255)
    for left in (4, 22):
        if left <= x <= left + 9 and 3 <= y <= 12 and (x in (left, left + 9) or y in (3, 12)):
            return (60, 60, 60, 255)
    if 40 <= x <= 55:
        return folder((230, 190, 80, 255))(x - 40, y)
    return (236, 236, 236, 255)

png('search_path_columns.png', 600, 16, strip)
