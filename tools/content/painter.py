"""Images: small RGBA PNGs drawn from signed distances, antialiased over one pixel."""
import math
import os
import struct
import zlib

from .files import ROOT


def write_png(path, size, shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 for pixel centres in -1..1 (y up)."""
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            x = (i + 0.5) / size * 2 - 1
            y = 1 - (j + 0.5) / size * 2
            r, g, b, a = shade(x, y)
            row += bytes(int(max(0, min(1, c)) * 255 + 0.5) for c in (r, g, b, a))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png)


def cover(d, px):
    """Coverage of a shape at signed distance d (negative inside), px = one pixel in shape units."""
    return max(0.0, min(1.0, 0.5 - d / px))


def over(top, bottom):
    ta = top[3]
    a = ta + bottom[3] * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[k] * ta + bottom[k] * bottom[3] * (1 - ta)) / a for k in range(3)) + (a,)


def paint(layers, size=96):
    """layers: list of (distance function, colour) from bottom to top, for an image of `size` pixels."""
    def shade(x, y, px=2 / size):
        out = (0, 0, 0, 0)
        for dist, col in layers:
            c = cover(dist(x, y), px)
            if c > 0:
                out = over(col[:3] + (col[3] * c,), out)
        return out
    return shade


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box2(cx, cy, hw, hh, rad=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + rad, abs(y - cy) - hh + rad
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - rad
    return d


def union(*ds):
    return lambda x, y: min(d(x, y) for d in ds)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def rhombus(cx, cy, hw, hh):
    return lambda x, y: (abs(x - cx) / hw + abs(y - cy) / hh - 1) * min(hw, hh) * 0.7
