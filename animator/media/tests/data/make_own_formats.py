# The suite's own formats as seeds for the hostile-input tests: a TWDI file
# of two frames (24-bit with alpha, run-length; 8-bit indexed) and a TWDF
# change movie of two frames.
import struct

def twdi_frame(width, height, bits, kind, alpha_bits, colours, data, time):
    header = struct.pack('>f4hBB4hBBihh', time, 0, 0, height, width, bits, kind, 0, 0, height, width,
                         1, alpha_bits, len(data), len(colours) // 3, 0)
    return header + bytes(colours) + bytes(data)

w, h = 6, 3
full = []
for y in range(h):
    full += [130, 0xFF, 10 * y, 20, 30] if y else [5, 0x80, 1, 2, 3]  # a run, then literal packets
    if not y: full += [1, 0x7F, 9, 9, 9]
    full += [0, 0x40, 50, 60, 70]
full = [0x85, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24] + [11, 0xFF, 1, 2, 3]
indexed = [0x82, 0, 1, 2, 14, 3]
palette = [i for c in range(256) for i in (c, 255 - c, c // 2)]
data = struct.pack('>hi', 5, 2) + twdi_frame(w, h, 24, 0, 8, [0, 0, 0], full, 0.0) + \
       twdi_frame(w, h, 8, 1, 0, palette, indexed, 0.5)
open('twdi_frames.twd', 'wb').write(data)

# TWDF kind 5 (24-bit changes), extended header, two colours.
def record(picture):
    return struct.pack('>6i', 24 + len(picture), 0, 0, 0, 0, 0) + bytes(picture)
f1 = [9, 200, 100, 50, 0, 0, 0, 0] * 2
f2 = [0, 0, 0, 8, 0x81, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0]
movie = struct.pack('>iBBHHHih', -1, 24, 5, 10, 2, 2, 2, 1) + struct.pack('>4H', 0, 0x1111, 0x2222, 0x3333) * 2
open('twdf_delta.twf', 'wb').write(movie + record(f1) + record(f2))
