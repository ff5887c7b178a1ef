#!/usr/bin/env python3
# Draws the texture dialog's tool bar pictures, 32 x 24 each: the handle,
# face, align, placement and map tools, the chosen ones on a dark cell (run
# from this folder; the outputs are committed, this only documents how they
# were made).
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

W, H = 32, 24


def line(pts, x0, y0, x1, y1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        pts.add((round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)))


def box(pts, x0, y0, x1, y1, dashed=False):
    for x in range(x0, x1 + 1):
        if not dashed or x % 3:
            pts.add((x, y0)), pts.add((x, y1))
    for y in range(y0, y1 + 1):
        if not dashed or y % 3:
            pts.add((x0, y)), pts.add((x1, y))


def fill(pts, x0, y0, x1, y1):
    for x in range(x0, x1 + 1):
        for y in range(y0, y1 + 1):
            pts.add((x, y))


def handles():
    p = set()
    box(p, 9, 5, 23, 18)
    for (x, y) in ((9, 5), (23, 5), (9, 18), (23, 18), (16, 5), (23, 11)):
        fill(p, x - 1, y - 1, x + 1, y + 1)
    return p


def faces():
    p = set()
    line(p, 8, 18, 14, 6), line(p, 14, 6, 24, 9), line(p, 24, 9, 20, 19), line(p, 20, 19, 8, 18)
    box(p, 6, 4, 26, 20, dashed=True)
    return p


def align():
    p = set()
    box(p, 10, 8, 22, 16)
    line(p, 4, 12, 9, 12), line(p, 7, 10, 9, 12), line(p, 7, 14, 9, 12)
    line(p, 23, 12, 28, 12), line(p, 25, 10, 23, 12), line(p, 25, 14, 23, 12)
    return p


def placement():
    p = set()
    line(p, 6, 17, 16, 21), line(p, 16, 21, 26, 17), line(p, 26, 17, 16, 13), line(p, 16, 13, 6, 17)
    line(p, 16, 3, 16, 15), line(p, 12, 11, 16, 15), line(p, 20, 11, 16, 15)
    return p


def maps():
    p = set()
    for k in range(3):
        box(p, 8 + 2 * k, 4 + 2 * k, 20 + 2 * k, 14 + 2 * k)
    line(p, 12, 20, 20, 20), line(p, 13, 21, 19, 21), line(p, 15, 22, 17, 22)
    return p


def write(ident, pts, chosen):
    ink = (255, 255, 255, 255) if chosen else (0, 0, 0, 255)
    ground = (64, 64, 64, 255) if chosen else (0, 0, 0, 0)
    png('texture_tool_%d.png' % ident, W, H, lambda x, y: ink if (x, y) in pts else ground)


for base, shape, has_chosen in ((2570, handles, True), (2560, faces, True), (2550, align, False),
                                (2540, placement, True), (2580, maps, False)):
    pts = shape()
    write(base, pts, False)
    if has_chosen:
        write(base + 1, pts, True)
