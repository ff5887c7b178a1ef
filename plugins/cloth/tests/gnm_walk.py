#!/usr/bin/env python3
"""Prints the chunk tree of a baked frame file (".gnm").

Every chunk is: id (4 bytes), size (signed 32-bit, the bytes after the size
field: parent word and body), parent id (4 bytes), body.  All numbers are
big-endian.  'FRAM', 'GRUP' and the map chunks 'NRML', 'UVWM', 'VCOL' and
'BLUR' hold child chunks; the other chunks hold values.  One line per chunk:

    <indent><id> @<offset of the id> size <size> parent <parent id> [values]

'HEAD' shows its version, frame duration and flag; 'FTIM' the frame and time;
'VERT', 'FACE' and 'FCOL' their counts; 'REFR' the offset it names.  A chunk
that reaches past its parent's end ends that level with a "cut" line (a torn
tail).  Exit status 1 when the file does not start with 'HEAD'.
"""
import struct
import sys

CONTAINERS = {b"FRAM", b"GRUP", b"NRML", b"UVWM", b"VCOL", b"BLUR"}


def values(cid, body):
    if cid == b"HEAD" and len(body) >= 16:
        version, duration, flag = struct.unpack(">Idi", body[:16])
        return "version 0x%08x duration %.9g flag %d" % (version, duration, flag)
    if cid == b"FTIM" and len(body) >= 12:
        frame, time = struct.unpack(">id", body[:12])
        return "frame %d time %.9g" % (frame, time)
    if cid in (b"VERT", b"FACE", b"FCOL") and len(body) >= 4:
        return "count %d" % struct.unpack(">i", body[:4])
    if cid == b"REFR" and len(body) >= 4:
        return "-> @%d" % struct.unpack(">i", body[:4])
    return ""


def walk(data, start, end, depth, out):
    at = start
    while at < end:
        if end - at < 12:
            out.append("%scut @%d (%d bytes left)" % ("  " * depth, at, end - at))
            return
        cid = data[at:at + 4]
        size, = struct.unpack(">i", data[at + 4:at + 8])
        parent = data[at + 8:at + 12]
        stop = at + 8 + size
        if size < 4 or stop > end:
            out.append("%scut @%d %s size %d" % ("  " * depth, at, cid.decode("latin-1"), size))
            return
        body = data[at + 12:stop]
        line = "%s%s @%d size %d parent %s" % ("  " * depth, cid.decode("latin-1"), at, size,
                                               parent.decode("latin-1") if parent != b"\0\0\0\0" else "0")
        extra = values(cid, body)
        out.append(line + (" " + extra if extra else ""))
        if cid in CONTAINERS:
            walk(data, at + 12, stop, depth + 1, out)
        at = stop


def main():
    if len(sys.argv) != 2:
        print("usage: gnm_walk.py FILE", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if data[:4] != b"HEAD":
        print("not a baked frame file: no HEAD at the start")
        return 1
    out = []
    walk(data, 0, len(data), 0, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
