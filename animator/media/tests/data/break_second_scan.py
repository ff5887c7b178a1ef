# Makes the second scan of a JPEG name DC table 3, which no DHT defines.
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
first = data.find(b'\xff\xda')
second = data.find(b'\xff\xda', first + 2)
assert second > 0, 'the picture has one scan'
# SOS: marker, length (2), component count (1), then selector and tables.
data[second + 6] = 0x30 | (data[second + 6] & 0x0F)
open(sys.argv[2], 'wb').write(data)
