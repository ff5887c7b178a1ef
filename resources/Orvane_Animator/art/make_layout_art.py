#!/usr/bin/env python3
# Draws the time-bar marks of the layout window (run from this folder; the
# outputs are committed, this only documents how they were made): key marks
# 600 plain, 605 selected, 601 at the current time, 606 selected at the
# current time, 9 x 9 diamonds; 602 and 603 the project's start and end,
# 607 and 608 the render range's first and last frame, 7 x 7; 604 the key
# mark of a value-sheet column, 13 x 8.
import os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


CLEAR, BLACK = (0, 0, 0, 0), (0, 0, 0, 255)

def diamond(fill):
    def pixel(x, y):
        d = abs(x - 4) + abs(y - 4)
        return CLEAR if d > 4 else BLACK if d == 4 else fill
    return pixel

png('layout_key.png', 9, 9, diamond((120, 120, 120, 255)))
png('layout_key_selected.png', 9, 9, diamond((230, 40, 40, 255)))
png('layout_key_current.png', 9, 9, diamond((40, 90, 230, 255)))
png('layout_key_selected_current.png', 9, 9, diamond((220, 40, 220, 255)))

def triangle(right):
    def pixel(x, y):
        reach = 3 - abs(y - 3)
        inside = (x >= 6 - reach) if right else (x <= reach)
        return (40, 160, 40, 255) if inside else CLEAR
    return pixel

def bracket(right):
    def pixel(x, y):
        edge = 6 if right else 0
        return (200, 120, 0, 255) if x == edge or y in (0, 6) else CLEAR
    return pixel

png('layout_start.png', 7, 7, triangle(False))
png('layout_end.png', 7, 7, triangle(True))
png('layout_range_first.png', 7, 7, bracket(False))
png('layout_range_last.png', 7, 7, bracket(True))

def sheet_key(x, y):
    # A small diamond at the left with a bar, for a keyed sheet column.
    d = abs(x - 3) + abs(y - 3.5)
    if d <= 3.5:
        return BLACK if d > 2.5 else (120, 120, 120, 255)
    return BLACK if x >= 6 and y in (3, 4) else CLEAR

png('layout_sheet_key.png', 13, 8, sheet_key)
