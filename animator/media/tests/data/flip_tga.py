# Stores a TGA picture's rows from the top: reverses the rows of an
# uncompressed file and sets descriptor bit 5.
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
id_len, map_type, kind = data[0], data[1], data[2]
map_len, map_bits = struct.unpack('<H', data[5:7])[0], data[7]
width, height, depth, desc = struct.unpack('<HH', data[12:16]) + (data[16], data[17])
start = 18 + id_len + map_len * ((map_bits + 7) // 8) * map_type
row = width * ((depth + 7) // 8)
rows = [data[start + y * row:start + (y + 1) * row] for y in range(height)]
data[17] = desc ^ 0x20
data[start:start + row * height] = b''.join(reversed(rows))
open(sys.argv[2], 'wb').write(data)
