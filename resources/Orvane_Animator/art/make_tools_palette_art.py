#!/usr/bin/env python3
# Draws the tools palette's button pictures (base, pressed base + 1,
# disabled base + 9) and writes tools_palette.r with the button resource
# 'PITS' 1000 (run from this folder; the outputs are committed, this only
# documents how they were made).
import math, os, struct, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

S = 31

# A 3 x 5 font for the buttons labelled by letters.
FONT = {
    'A': '010101111101101', 'C': '011100100100011', 'D': '110101101101110', 'E': '111100110100111',
    'G': '011100101101011', 'H': '101101111101101', 'I': '111010010010111', 'K': '101101110101101',
    'L': '100100100100111', 'M': '101111111101101', 'N': '110101101101101', 'O': '010101101101010',
    'P': '110101110100100', 'R': '110101110101101', 'S': '011100010001110', 'T': '111010010010010',
    'U': '101101101101111', 'X': '101101010101101', 'Y': '101101010010010', 'Z': '111001010100111',
    '+': '000010111010000', '-': '000000111000000',
}


def segments_to_set(segs):
    on = set()
    for (x0, y0, x1, y1) in segs:
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            on.add((round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)))
    return on


def circle(cx, cy, r, a0=0, a1=360):
    pts = set()
    for d in range(a0 * 4, a1 * 4):
        a = math.radians(d / 4)
        pts.add((round(cx + r * math.cos(a)), round(cy - r * math.sin(a))))
    return pts


def text(label):
    on = set()
    width = len(label) * 4 - 1
    x0, y0 = (S - width * 2) // 2, (S - 10) // 2
    for k, ch in enumerate(label):
        bits = FONT[ch]
        for i, b in enumerate(bits):
            if b == '1':
                gx, gy = x0 + (k * 4 + i % 3) * 2, y0 + (i // 3) * 2
                on |= {(gx, gy), (gx + 1, gy), (gx, gy + 1), (gx + 1, gy + 1)}
    return on


def arrows4():
    return segments_to_set([(15, 5, 15, 25), (5, 15, 25, 15), (12, 8, 15, 5), (18, 8, 15, 5), (12, 22, 15, 25),
                            (18, 22, 15, 25), (8, 12, 5, 15), (8, 18, 5, 15), (22, 12, 25, 15), (22, 18, 25, 15)])


GLYPHS = {
    'move': arrows4(),
    'move_h': segments_to_set([(5, 15, 25, 15), (8, 12, 5, 15), (8, 18, 5, 15), (22, 12, 25, 15), (22, 18, 25, 15)]),
    'move_v': segments_to_set([(15, 5, 15, 25), (12, 8, 15, 5), (18, 8, 15, 5), (12, 22, 15, 25), (18, 22, 15, 25)]),
    'move_a': segments_to_set([(6, 24, 24, 6), (19, 6, 24, 6), (24, 11, 24, 6), (6, 19, 6, 24), (11, 24, 6, 24)]),
    'rotate': circle(15, 15, 9, 30, 330) | segments_to_set([(23, 11, 23, 5), (23, 11, 17, 10)]),
    'scale': segments_to_set([(5, 25, 5, 14), (5, 14, 16, 14), (16, 14, 16, 25), (16, 25, 5, 25), (5, 25, 25, 5),
                              (5, 5, 25, 5), (25, 5, 25, 25), (5, 5, 5, 10), (20, 25, 25, 25)]),
    'zoom': circle(12, 12, 7) | segments_to_set([(17, 17, 25, 25), (18, 17, 25, 24), (9, 12, 15, 12), (12, 9, 12, 15)]),
    'pan': segments_to_set([(9, 25, 9, 14), (12, 25, 12, 7), (15, 25, 15, 5), (18, 25, 18, 7), (21, 25, 21, 11),
                            (9, 25, 21, 25), (5, 14, 9, 18)]),
    'grid': segments_to_set([(5, y, 25, y) for y in (5, 12, 19, 25)] + [(x, 5, x, 25) for x in (5, 12, 19, 25)]),
    'snap': segments_to_set([(5, y, 25, y) for y in (5, 15, 25)] + [(x, 5, x, 25) for x in (5, 15, 25)]) |
            circle(15, 15, 3) | circle(15, 15, 2),
    'region': segments_to_set([(4, 4, 26, 4), (26, 4, 26, 26), (26, 26, 4, 26), (4, 26, 4, 4)]) |
              segments_to_set([(9, 9, 21, 9), (21, 9, 21, 21), (21, 21, 9, 21), (9, 21, 9, 9), (9, 9, 21, 21)]),
    'link': circle(10, 15, 5) | circle(20, 15, 5),
    'unlink': circle(8, 15, 5) | circle(22, 15, 5) | segments_to_set([(15, 6, 15, 10), (15, 20, 15, 24)]),
}

# Per button: its label (the resource's, unused by the palette), its glyph
# (or letters), its base picture and its cells in the two arrangements: 3
# columns by 8 rows, and 8 columns by 3 rows.
BUTTONS = [
    ('Move', 'move', 2010), ('Rotate', 'rotate', 2020), ('Scale', 'scale', 2030), ('Zoom', 'zoom', 2040),
    ('Pan', 'pan', 2050), ('Grid', 'grid', 2060), ('Snap', 'snap', 2070), ('Material', 'MA', 2080),
    ('Deformations', 'DE', 2240), ('Morph', 'MO', 2090), ('Link Dialog', 'LK', 2100), ('Modify Axis', 'AX', 2110),
    ('Skin', 'SK', 2120), ('Constraint', 'CN', 2130), ('Region', 'region', 2140), ('Relink', 'RL', 2150),
    ('Show Options', 'O+', 2160), ('Hide Options', 'O-', 2170), ('Link', 'link', 2180), ('Unlink', 'unlink', 2190),
    ('Material Pick', 'MP', 2200), ('Material Clear', 'MC', 2210), ('Light Pick', 'LP', 2220),
    ('Light Clear', 'LC', 2230),
]
TIPS = [
    "Move (T on world axes, L on the element's own); Control-click with the angle constraint sets the angle",
    "Rotate (R)", "Scale (S)", "Zoom: drag a box in a view (double-click to keep the tool)",
    "Pan: drag a view (double-click to keep the tool)", "Show or hide the grid", "Snap to the grid",
    "Material of the selected group", "Deformations of the selected group", "Morph targets of the selected model",
    "Link of the selected element", "Modify the axes of the selected group", "Skin of the selected element",
    "Constraints of the selected element", "Render region: drag it in the camera view",
    "Relink the selected elements to their parents", "Show the display options of the selection",
    "Hide the display options of the selection", "Link: click the new parent of the selection",
    "Unlink the selected elements", "Material pick: click the material the selected groups share",
    "Stop the selected groups sharing a material", "Light pick: click the light the selected lights follow",
    "Clear the selected lights' picked light",
]
# Pictures the palette puts on buttons 1 and 9 besides their own.
EXTRA = [('move_h', 2290), ('move_v', 2300), ('move_a', 2310), ('DX', 2280)]


def glyph(name):
    return GLYPHS[name] if name in GLYPHS else text(name)


def draw(path, on, state):
    def pixel(x, y):
        edge_light = x == 0 or y == 0
        edge_dark = x == S - 1 or y == S - 1
        if state == 1:
            edge_light, edge_dark = edge_dark, edge_light
        if edge_light:
            return (250, 250, 250, 255)
        if edge_dark:
            return (110, 110, 110, 255)
        if (x, y) in on:
            return (150, 150, 150, 255) if state == 9 else (255, 255, 255, 255) if state == 1 else (20, 30, 40, 255)
        return (96, 120, 92, 255) if state == 1 else (214, 222, 210, 255)
    png(path, S, S, pixel)


resources = []
for name, g, base in [(b[0], b[1], b[2]) for b in BUTTONS] + [(e[0], e[0], e[1]) for e in EXTRA]:
    on = glyph(g)
    for state in (0, 1, 9):
        file = 'tools_%d.png' % (base + state)
        draw(file, on, state)
        resources.append("resource 'cicn' %d { png \"art/%s\" }" % (base + state, file))

records = struct.pack('>i', len(BUTTONS))
for i, (name, g, base) in enumerate(BUTTONS):
    col0, row0 = i % 3 + 1, i // 3 + 1
    col1, row1 = i % 8 + 1, i // 8 + 1
    records += name.encode().ljust(32, b'\0') + struct.pack('>5i', base, col0, row0, col1, row1)
chunks = [records[:4]] + [records[4 + k * 52:4 + (k + 1) * 52] for k in range(len(BUTTONS))]
with open('../tools_palette.r', 'w') as out:
    out.write("# The tools palette (written by art/make_tools_palette_art.py).\n\n")
    out.write("# 'PITS' 1000: the button count, then per button 32 bytes of label, the base\n"
              "# picture and the (column, row) cells of the two arrangements, big-endian.\n")
    out.write("resource 'PITS' 1000 raw {\n")
    for k, c in enumerate(chunks):
        words = ' '.join(c[j:j + 4].hex().upper() for j in range(0, len(c), 4))
        note = 'count' if k == 0 else '%d %s' % (k, BUTTONS[k - 1][0])
        out.write('    %s  # %s\n' % (words, note))
    out.write("}\n\n# Base + 0 released, + 1 pressed, + 9 disabled.\n")
    out.write('\n'.join(resources) + '\n')
    out.write("\n# The buttons' tool tips.\nresource 'STR#' 25603 {\n")
    for k, tip in enumerate(TIPS):
        out.write('    "%s"  # %d\n' % (tip, k + 1))
    out.write("}\n")
