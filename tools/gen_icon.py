#!/usr/bin/env python3
"""Draws the web app's home-screen icons (web/icon-192.png, web/icon-512.png): a sky, a cloud and the
flyer rising. Standard library only."""
import math
import os
import struct
import zlib


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel((x + 0.5) / size, (y + 0.5) / size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def pixel(u, v):
    c = mix((120, 200, 255), (40, 110, 220), v)  # sky, lighter at the top
    # A cloud: three overlapping circles low on the left.
    for cx, cy, r in ((0.30, 0.74, 0.13), (0.45, 0.70, 0.16), (0.60, 0.75, 0.12)):
        if (u - cx) ** 2 + (v - cy) ** 2 < r * r:
            c = (250, 252, 255)
    # The flyer's trail and the flyer, an orange ball high in the middle.
    if abs(u - 0.55) < 0.025 and 0.38 < v < 0.62:
        c = mix(c, (255, 255, 255), 0.6)
    d = math.hypot(u - 0.55, v - 0.30)
    if d < 0.12:
        c = mix((255, 170, 40), (230, 90, 20), d / 0.12)
    return c


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web")
for s in (192, 512):
    png(os.path.join(here, "icon-%d.png" % s), s, pixel)
