#!/usr/bin/env python3
# Draws the document icons the desktop shows for the program's files, 48 x 48:
# a sheet with a folded corner and a sign of the kind (run from this folder;
# the outputs are committed, this only documents how they were made).
import math, struct, zlib

def png(path, w, h, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

CLEAR, EDGE, PAPER, FOLD = (0, 0, 0, 0), (60, 70, 90, 255), (246, 246, 240, 255), (200, 205, 212, 255)

# The sheet: 8..39 across, 3..44 down, its top right corner folded over.
def sheet(x, y, sign):
    if not (8 <= x <= 39 and 3 <= y <= 44):
        return CLEAR
    corner = x - 29 > y - 3  # above the fold's diagonal
    if corner:
        return CLEAR
    if x in (8, 39) or y in (3, 44) or x - 29 == y - 3:
        return EDGE
    if x >= 29 and y <= 13:
        return FOLD
    return sign(x, y) or PAPER

# A project: a strip of film, dark with its holes, across the sheet.
def film(x, y):
    if 18 <= y <= 33 and 11 <= x <= 36:
        holes = (y in (19, 20) or y in (31, 32)) and x % 4 in (0, 1)
        return (235, 235, 225, 255) if holes else (40, 45, 60, 255)
    return None

# An image: a sky with a sun over two hills.
def picture(x, y):
    if not (12 <= x <= 35 and 17 <= y <= 38):
        return None
    if math.hypot(x - 29, y - 22) <= 3.5:
        return (240, 200, 60, 255)
    if y >= 38 - 14 * math.exp(-((x - 18) / 6) ** 2) or y >= 38 - 9 * math.exp(-((x - 30) / 5) ** 2):
        return (70, 140, 80, 255)
    return (150, 190, 225, 255)

# A model: a cube seen from above a corner, its three faces shaded.
def inside(poly, x, y):
    # Even-odd rule on the pixel's centre.
    px, py, hit = x + 0.5, y + 0.5, False
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit

C = 24
TOP = [(C, 13), (C + 11, 19), (C, 25), (C - 11, 19)]
LEFT = [(C - 11, 19), (C, 25), (C, 38), (C - 11, 32)]
RIGHT = [(C, 25), (C + 11, 19), (C + 11, 32), (C, 38)]

def cube(x, y):
    for poly, colour in ((TOP, (185, 195, 225, 255)), (LEFT, (115, 125, 170, 255)), (RIGHT, (75, 85, 130, 255))):
        if inside(poly, x, y):
            return colour
    return None

png('document_project.png', 48, 48, lambda x, y: sheet(x, y, film))
png('document_image.png', 48, 48, lambda x, y: sheet(x, y, picture))
png('document_model.png', 48, 48, lambda x, y: sheet(x, y, cube))
