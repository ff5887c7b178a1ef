#!/usr/bin/env python3
"""Writes the shape settings records the tests compare against, from the
record's field table: the version-6 defaults in both byte orders and an
older version-4 record in both byte orders."""
import os
import struct

# (offset, struct code, default) of every field with a default.
FIELDS = [
    (0, '4s', b'SHP2'), (4, 'i', 6), (8, 'd', 40.0), (16, 'i', 0), (20, 'i', 0), (24, 'i', 442), (28, 'i', 4),
    (32, 'B', 0), (33, 'B', 1), (34, 'B', 1), (35, 'B', 0), (36, 'B', 1), (37, 'B', 0), (38, 'B', 0), (39, 'B', 1),
    (40, 'i', 1), (44, 'i', 9), (48, 'i', 1), (52, 'i', 9), (56, 'd', 2.5),
    (64, 'i', 9), (68, 'i', 9), (72, 'i', 9), (76, 'i', 9), (80, 'd', 5.0),
    (88, '4B', (255, 255, 0, 0)), (92, '4B', (255, 0, 255, 0)), (96, '4B', (255, 0, 0, 255)), (100, 'B', 0),
    (104, 'd', 200.0), (112, 'd', 200.0), (120, 'i', 4), (124, 'i', 20), (128, 'B', 1),
    (136, 'd', 200.0), (144, 'd', 200.0), (152, 'd', 200.0), (160, 'i', 1), (164, 'i', 10),
    (168, 'd', 200.0), (176, 'd', 100.0), (184, 'i', 3), (188, 'i', 18), (192, 'i', 9), (196, 'i', 36),
    (200, 'B', 1), (201, 'B', 2),
    (208, 'd', 200.0), (216, 'd', 100.0), (224, 'i', 3), (228, 'i', 18), (232, 'i', 9), (236, 'i', 36),
    (240, 'B', 1), (241, 'B', 1),
    (248, 'd', 100.0), (256, 'i', 18), (260, 'i', 18), (264, 'i', 36), (268, 'i', 36),
    (272, 'B', 0), (273, 'B', 0), (274, 'B', 1),
    (280, 'd', 100.0), (288, 'd', 25.0), (296, 'i', 18), (300, 'i', 9), (304, 'i', 36), (308, 'i', 18), (312, 'B', 1),
    (320, 'd', 200.0), (328, 'd', 100.0), (336, 'd', 115.0), (344, 'i', 3), (348, 'i', 18), (352, 'i', 9),
    (356, 'i', 36), (360, 'B', 1),
    (368, 'd', 100.0), (376, 'd', 1.0), (384, 'i', 1234567), (388, 'i', 3),
    (392, 'd', 100.0), (400, 'd', 1.0), (408, 'i', 6), (412, 'B', 1), (413, 'B', 1), (414, 'B', 1), (415, 'B', 0),
    (416, 'd', 100.0), (424, 'B', 0),
    (432, 'd', 200.0), (440, 'd', 50.0), (448, 'i', 9), (452, 'i', 18), (456, 'i', 18), (460, 'i', 36),
    (464, 'B', 1), (465, 'B', 2),
    (472, 'd', 25.0), (480, 'i', 7), (484, 'i', 10), (488, 'd', 90.0),
    (504, 'd', 1.5), (512, 'd', 0.5), (520, 'd', 100.0), (528, 'i', 20), (532, 'i', 20), (536, 'i', 40),
    (540, 'i', 40), (544, 'B', 1), (545, 'B', 0), (546, 'B', 0),
]
# The fields version 4 lacked.
NEW_FIELDS = [
    (552, 'd', 200.0), (560, 'd', 200.0), (568, 'i', 4), (572, 'i', 20), (576, 'i', 4), (580, 'i', 20),
    (584, 'B', 1), (592, 'd', 200.0), (600, 'd', 200.0), (608, 'd', 200.0),
    (616, 'i', 1), (620, 'i', 10), (624, 'i', 1), (628, 'i', 10), (632, 'i', 1), (636, 'i', 10),
]


def record(order, fields, version):
    out = bytearray(1048)
    for offset, code, value in fields:
        if code == '4s':  # the magic: a four-character code in the writer's order
            value = value if order == '>' else value[::-1]
        if offset == 4:
            value = version
        values = value if isinstance(value, tuple) else (value,)
        struct.pack_into(order + code, out, offset, *values)
    return out


def old_record(order):
    out = record(order, FIELDS, 4)
    # Its own settings: a sphere of radius 55 with 12 x 16 divisions.
    struct.pack_into(order + 'B', out, 32, 4)
    struct.pack_into(order + 'd', out, 248, 55.0)
    struct.pack_into(order + 'ii', out, 256, 12, 16)
    out[496:504] = bytes(range(1, 9))           # reserved, kept as found
    out[547:640] = b'\xee' * (640 - 547)       # what the old version kept there
    for k in range(37):                        # handles of the old channels
        struct.pack_into(order + 'i', out, 640 + 4 * k, 900 + k)
    out[792:1048] = b'\x5a' * 256
    return out


here = os.path.dirname(os.path.abspath(__file__))
for name, data in [
    ('shape_v6_native.rec', record('<', FIELDS + NEW_FIELDS, 6)),
    ('shape_v6_reversed.rec', record('>', FIELDS + NEW_FIELDS, 6)),
    ('shape_v4_native.rec', old_record('<')),
    ('shape_v4_reversed.rec', old_record('>')),
]:
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
