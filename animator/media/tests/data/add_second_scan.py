# Puts a second scan header before the end marker of a single-scan JPEG: the
# library finds it only when the decode is finished, and fails there.
import sys
data = open(sys.argv[1], 'rb').read()
sos = data.find(b'\xff\xda')
length = (data[sos + 2] << 8) | data[sos + 3]
header = data[sos:sos + 2 + length]
end = data.rfind(b'\xff\xd9')
open(sys.argv[2], 'wb').write(data[:end] + header + data[end:])
