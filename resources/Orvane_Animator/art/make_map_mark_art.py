#!/usr/bin/env python3
# Draws the mark the world dialog's texture lists show in their first mark
# column, 11 x 11: a dark diamond with a light core (run from this folder;
# the output is committed, this only documents how it was made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


def pixel(x, y):
    d = abs(x - 5) + abs(y - 5)
    if d <= 1:
        return (255, 230, 120, 255)
    if d <= 4:
        return (40, 60, 140, 255)
    if d == 5:
        return (40, 60, 140, 110)
    return (0, 0, 0, 0)


png('map_list_mark.png', 11, 11, pixel)
