#!/usr/bin/env python3
# Draws the row icons of the camera dialog's map lists, 16 x 16 (run from
# this folder; the outputs are committed, this only documents how they were
# made): 41 a background plate, 158 the projected maps' list, 753 one
# projected map.
import os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


CLEAR, DARK, FILM, SKY, LIGHT = (0, 0, 0, 0), (40, 44, 52, 255), (90, 96, 110, 255), (110, 160, 215, 255), (250, 220, 120, 255)

# A strip of film with sprocket holes around a sky-blue frame.
def plate(x, y):
    if y < 2 or y > 13:
        return CLEAR
    if y in (2, 3, 12, 13):
        return CLEAR if x % 3 == 1 else FILM
    if 2 <= x <= 13:
        return SKY if 4 <= y <= 11 and 3 <= x <= 12 else DARK
    return FILM

# A projector: a dark body on the left casting a light cone to the right.
def projector(x, y):
    if 1 <= x <= 5 and 5 <= y <= 10:
        return DARK
    if x >= 6 and abs(y - 7.5) <= (x - 5) * 0.55:
        return LIGHT
    return CLEAR

# One projected map: a lit square with a dark border.
def projected(x, y):
    if 2 <= x <= 13 and 2 <= y <= 13:
        return DARK if x in (2, 13) or y in (2, 13) else LIGHT
    return CLEAR

png('map_list_plate.png', 16, 16, plate)
png('map_list_projector.png', 16, 16, projector)
png('map_list_projected.png', 16, 16, projected)
