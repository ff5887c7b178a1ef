#!/usr/bin/env python3
# Draws the framework's control pictures as small PNG files (run from this
# folder; the PNG files are committed, this only documents how they were made).
import struct, zlib

def png(path, w, h, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

CLEAR = (0, 0, 0, 0)

def on_line(x, y, pts):
    # True when (x, y) lies on the polyline within half a pixel.
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 or 1
        for i in range(steps + 1):
            px = x0 + (x1 - x0) * i / steps
            py = y0 + (y1 - y0) * i / steps
            if round(px) == x and round(py) == y:
                return True
    return False

# Fallback picture: a grey framed square with a cross.
png('fallback.png', 16, 16, lambda x, y: (96, 96, 96, 255) if x in (0, 15) or y in (0, 15) or x == y or x == 15 - y
    else (208, 208, 208, 255))
# Check mark, 8 x 8, on clear ground.
check = [(1, 4), (3, 6), (6, 1)]
png('check_mark.png', 8, 8, lambda x, y: (0, 0, 0, 255) if on_line(x, y, check) or on_line(x, y - 1, check) else CLEAR)
# OK: a green tick; Cancel: a red cross; 12 x 12.
tick = [(1, 6), (4, 9), (10, 2)]
png('ok.png', 12, 12, lambda x, y: (0, 140, 40, 255) if on_line(x, y, tick) or on_line(x, y - 1, tick) else CLEAR)
png('cancel.png', 12, 12, lambda x, y: (200, 30, 30, 255) if abs(x - y) <= 0 or abs(x - (11 - y)) <= 0 or
    (1 <= x <= 10 and (abs(x - y) == 1 or abs(x - (11 - y)) == 1)) else CLEAR)
# Meter fill, 24 x 12: a blue bar lit from above, darker ends.
def meter(x, y):
    shade = 255 - y * 14
    blue = (40, 90 + y * 6, shade, 255)
    if x < 3 or x > 20:
        return (20, 50, max(shade - 60, 0), 255)
    return blue
png('meter.png', 24, 12, meter)
# Class icons, 16 x 16: a framed tile in a colour of its own with a mark.
icons = {
    1010: (120, 120, 200), 2000: (60, 60, 60), 2002: (200, 120, 40), 2003: (200, 60, 160),
    2004: (160, 60, 200), 2005: (110, 110, 110), 2006: (40, 160, 160), 2007: (90, 140, 60),
    2008: (200, 170, 40), 2009: (60, 100, 200), 2010: (160, 160, 40), 2012: (0, 0, 0),
    2013: (40, 120, 160), 2014: (80, 80, 160), 2015: (120, 80, 40), 2016: (0, 140, 40),
    2017: (200, 30, 30), 2018: (100, 60, 140),
}
for ident, (r, g, b) in icons.items():
    mark = ident % 7
    def icon(x, y, r=r, g=g, b=b, mark=mark):
        if x in (1, 14) or y in (1, 14):
            return (r // 2, g // 2, b // 2, 255)
        if x in (0, 15) or y in (0, 15):
            return CLEAR
        if (x + y) % 7 == mark and 3 <= x <= 12 and 3 <= y <= 12:
            return (255, 255, 255, 255)
        return (r, g, b, 255)
    png('icon_%d.png' % ident, 16, 16, icon)
# Radio marks, 12 x 12: a ring on clear ground; selected with a dot,
# pressed filled grey, disabled in light grey.
def radio(ring, inside, dot):
    def pixel(x, y):
        d = ((x - 5.5) ** 2 + (y - 5.5) ** 2) ** 0.5
        if 4.6 <= d <= 5.9:
            return ring
        if d < 4.6:
            return dot if dot and d < 2.2 else inside
        return CLEAR
    return pixel
png('radio_selected.png', 12, 12, radio((0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 255)))
png('radio_off.png', 12, 12, radio((0, 0, 0, 255), (255, 255, 255, 255), None))
png('radio_pressed.png', 12, 12, radio((0, 0, 0, 255), (150, 150, 150, 255), None))
png('radio_disabled.png', 12, 12, radio((150, 150, 150, 255), (220, 220, 220, 255), None))
