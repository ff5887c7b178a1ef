#!/usr/bin/env python3
# Draws the splash pictures and the document icons and writes the cursor
# sources (run from this folder; the outputs are committed, this only
# documents how they were made).
import math, os, sys

# The PNG writer all the art scripts share lives in resources/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402


# The splash background: a dark blue ground growing lighter towards the
# bottom, with a ring in the upper half.
def background(x, y):
    t = y / 259
    r, g, b = int(30 + 40 * t), int(38 + 44 * t), int(58 + 60 * t)
    d = math.hypot(x - 200, y - 100)
    if 52 <= d <= 60:
        r, g, b = 145, 130, 120
    return (r, g, b, 255)
png('splash_6000.png', 400, 260, background)
png('splash_6001.png', 48, 48, lambda x, y: (185, 195, 207, 255) if (x + y) % 12 < 6 else (60, 70, 90, 255))
png('splash_6002.png', 48, 48, lambda x, y: (145, 130, 120, 255) if abs(x - y) < 4 or abs(x + y - 47) < 4
    else (60, 70, 90, 255))

# Cursors, 16 x 16: '.' see-through, '#' black, 'o' white, '+' grey.
def grid():
    return [['.'] * 16 for _ in range(16)]

def arrow(mark):
    g = grid()
    for y in range(12):
        for x in range(y // 1 + 1):
            if x < 8:
                g[y][x] = '#' if x in (0, y) or y == 11 else 'o'
    # A small mark in the lower right tells the cursors apart.
    for i, bit in enumerate(format(mark % 64, '06b')):
        g[13 + i // 3][10 + (i % 3) * 2] = '#' if bit == '1' else '+'
    return g, (0, 0)

def cross(mark):
    g = grid()
    for i in range(16):
        g[7][i] = g[i][7] = '#'
    for i, bit in enumerate(format(mark % 16, '04b')):
        g[1 + i * 2][12] = '#' if bit == '1' else '+'
    return g, (7, 7)

def watch(frame):
    g = grid()
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if 6 <= d < 7.5:
                g[y][x] = '#'
            elif d < 6:
                g[y][x] = 'o'
    a = frame * math.pi / 2
    for s in range(6):
        x, y = round(7.5 + s * math.sin(a)), round(7.5 - s * math.cos(a))
        g[y][x] = '#'
    return g, (7, 7)

def resource(kind, rid, g, hot, comment):
    rows = '\n'.join('    "%s"' % ''.join(r) for r in g)
    return "resource '%s' %d {  # %s\n    hotspot %d %d\n%s\n}\n" % (kind, rid, comment, hot[0], hot[1], rows)

ids = [6000, 3000, 3001, 3061, 3002, 3003, 3005, 3004, 3016, 3021, 3034, 3006, 3008, 3009, 3022, 3010, 3023,
       3011, 3024, 3012, 3013, 3014, 3015, 3017, 3018, 3019, 3020, 3025, 3060, 3026, 3027, 3028, 3029, 3030,
       3031, 3032, 3033, 3040, 3041, 3042, 3043, 3050, 3051, 3052, 3053, 3054, 3055, 3062]
out = ["# The program's cursors (written by art/make_startup_art.py).  7000 and 5000\n"
       "# are animated: their frames follow them.\n\n"]
for animated in (7000, 5000):
    frames = [animated + 1 + i for i in range(4)]
    out.append("resource 'acur' %d {\n    interval 8\n    frames %s\n}\n" % (animated, ' '.join(map(str, frames))))
    for i, f in enumerate(frames):
        g, hot = watch(i)
        out.append(resource('crsr', f, g, hot, 'frame %d of %d' % (i + 1, animated)))
for rid in ids:
    g, hot = (cross if rid % 2 else arrow)(rid)
    out.append(resource('crsr', rid, g, hot, 'tool cursor' if rid != 6000 else 'the pointer of the views'))
open('../cursors.r', 'w').write('\n'.join(out))

# The document icons the desktop shows for the program's files, 48 x 48: a
# sheet with a folded corner and a sign of the kind.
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
