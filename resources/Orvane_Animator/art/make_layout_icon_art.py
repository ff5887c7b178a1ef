#!/usr/bin/env python3
# Draws the icons of the layout window's icon and name columns (run from this
# folder; the outputs are committed, this only documents how they were made).
# 12 x 12: 150/151 locked/unlocked, 152/153 shown/hidden, 154/155 flag clear
# and set, 156/157 channel with and without keys.  16 x 16 kind icons: base,
# base + 1 children folded away, base + 2 selected, base + 3 both; the
# light-weight kinds and sound have base and base + 2 only.
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from art_png import png  # noqa: E402

CLEAR, BLACK, WHITE = (0, 0, 0, 0), (0, 0, 0, 255), (255, 255, 255, 255)
GREY = (110, 110, 110, 255)


def lock(closed):
    def pixel(x, y):
        if 6 <= y <= 10 and 2 <= x <= 9:
            return BLACK if y in (6, 10) or x in (2, 9) else (230, 190, 60, 255)
        shackle_right = 7 if closed else 10
        if 1 <= y <= 5 and (x == 4 or x == shackle_right) and (closed or x != 4 or y >= 3):
            return BLACK
        if y == 1 and 4 <= x <= shackle_right:
            return BLACK
        return CLEAR
    return pixel


def eye(open_):
    def pixel(x, y):
        d = ((x - 5.5) / 5.5) ** 2 + ((y - 5.5) / 3.0) ** 2
        if not open_:
            return BLACK if y == 6 and 1 <= x <= 10 else CLEAR
        if d > 1.0:
            return CLEAR
        if d > 0.6:
            return BLACK
        return BLACK if (x - 5.5) ** 2 + (y - 5.5) ** 2 < 3 else WHITE
    return pixel


def flag(set_):
    def pixel(x, y):
        if x == 2 and 1 <= y <= 10:
            return BLACK
        if 3 <= x <= 9 and 1 <= y <= 6:
            edge = x == 9 or y in (1, 6)
            return BLACK if edge else (220, 40, 40, 255) if set_ else CLEAR
        return CLEAR
    return pixel


def keys(some):
    def pixel(x, y):
        d = abs(x - 5.5) + abs(y - 5.5)
        if d > 5:
            return CLEAR
        return BLACK if d > 4 else (240, 200, 0, 255) if some else CLEAR
    return pixel


png('layout_locked.png', 12, 12, lock(True))
png('layout_unlocked.png', 12, 12, lock(False))
png('layout_shown.png', 12, 12, eye(True))
png('layout_hidden.png', 12, 12, eye(False))
png('layout_flag_clear.png', 12, 12, flag(False))
png('layout_flag_set.png', 12, 12, flag(True))
png('layout_keys.png', 12, 12, keys(True))
png('layout_no_keys.png', 12, 12, keys(False))

# Each kind: a colour and a shape test on the 16 x 16 grid.
SHAPES = {
    'box': lambda x, y: 3 <= x <= 12 and 4 <= y <= 11,
    'disc': lambda x, y: (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 25,
    'diamond': lambda x, y: abs(x - 7.5) + abs(y - 7.5) <= 6,
    'ring': lambda x, y: 9 <= (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 30,
    'triangle': lambda x, y: 3 <= y <= 12 and abs(x - 7.5) <= (y - 2) * 0.6,
}
KINDS = [  # name, base id, colour, shape, has folded variants
    ('camera', 501, (60, 120, 220), 'box', True),
    ('light', 511, (240, 200, 40), 'disc', True),
    ('effector', 521, (200, 80, 200), 'diamond', True),
    ('group', 531, (90, 170, 90), 'box', True),
    ('smoke', 551, (150, 150, 150), 'disc', True),
    ('force', 556, (220, 110, 40), 'triangle', True),
    ('attached_group', 901, (40, 170, 170), 'box', True),
    ('ik_handle', 911, (170, 60, 60), 'diamond', True),
    ('lighting_stage', 921, (230, 150, 60), 'ring', True),
    ('skinned_group', 931, (200, 150, 110), 'box', True),
    ('sound', 541, (120, 90, 200), 'triangle', False),
    ('world', 561, (70, 150, 210), 'ring', False),
    ('material', 571, (210, 80, 120), 'disc', False),
    ('model_file', 581, (130, 130, 80), 'diamond', False),
]


def kind_icon(colour, shape, folded, selected):
    inside = SHAPES[shape]
    def pixel(x, y):
        # Folded children: a small stack at the bottom right.
        if folded and 12 <= x <= 15 and 12 <= y <= 15:
            return BLACK if x in (12, 15) or y in (12, 15) else WHITE
        if inside(x, y):
            edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                return WHITE if selected else BLACK
            return tuple(255 - c for c in colour) + (255,) if selected else colour + (255,)
        return BLACK if selected else CLEAR
    return pixel


RESOURCES = []
for name, base, colour, shape, folds in KINDS:
    variants = [(0, False, False), (1, True, False), (2, False, True), (3, True, True)] if folds else \
        [(0, False, False), (2, False, True)]
    for offset, folded, selected in variants:
        suffix = ('_selected' if selected else '') + ('_folded' if folded else '')
        path = 'layout_kind_%s%s.png' % (name, suffix)
        png(path, 16, 16, kind_icon(colour, shape, folded, selected))
        RESOURCES.append((base + offset, path))

if __name__ == '__main__' and '--print' in sys.argv:
    for rid, path in RESOURCES:
        print("resource 'cicn' %d { png \"art/%s\" }" % (rid, path))
