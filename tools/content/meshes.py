"""Meshes: the primitive shapes the platform builds, and the few written vertex by vertex."""
import math

from .files import r3, write_json


SHAPES = {
    "box": {"shape": "box"},
    "sphere": {"shape": "sphere", "radius": 0.5, "segments": 20, "rings": 12},
    "ball": {"shape": "sphere", "radius": 0.5, "segments": 10, "rings": 6},
    "capsule": {"shape": "capsule", "radius": 0.5, "height": 2, "segments": 16},
    "cylinder": {"shape": "cylinder", "radius": 0.5, "height": 1, "segments": 24},
    "cone": {"shape": "cone", "radius": 0.5, "height": 1, "segments": 16},
    "pyramid": {"shape": "cone", "radius": 0.5, "height": 1, "segments": 4},
    "plane": {"shape": "plane", "size": 1, "cells": 1},
    "quad": {"shape": "quad", "width": 1, "height": 1},
}


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    l = math.sqrt(dot(a, a)) or 1.0
    return [a[0] / l, a[1] / l, a[2] / l]


class Mesh:
    """Triangles wound as the renderer's builders wind them (checked against the vertex normals)."""

    def __init__(self):
        self.p, self.n, self.i = [], [], []

    def vertex(self, p, n):
        self.p.append(list(p))
        self.n.append(norm(n))
        return len(self.p) - 1

    def tri(self, a, b, c):
        P, N = self.p, self.n
        face = cross(sub(P[b], P[a]), sub(P[c], P[a]))
        if dot(face, [N[a][k] + N[b][k] + N[c][k] for k in range(3)]) < 0:
            b, c = c, b
        self.i += [a, b, c]

    def data(self, shapes=()):
        d = {"positions": [r3(v) for v in self.p], "normals": [r3(v) for v in self.n], "indices": self.i}
        if shapes:
            d["blendShapes"] = list(shapes)
        return d


def annulus_sector(r0, r1, a0, a1, steps=8, z=0.0):
    """A flat ring sector in x-y facing -z; angles in degrees from +y, positive towards -x."""
    m = Mesh()
    n = [0, 0, -1]
    for s in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * s / steps)
        d = [-math.sin(a), math.cos(a)]
        m.vertex([d[0] * r0, d[1] * r0, z], n)
        m.vertex([d[0] * r1, d[1] * r1, z], n)
    for s in range(steps):
        a, b, c, e = 2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2
        m.tri(a, b, c)
        m.tri(a, c, e)
    return m.data()


def strong_torso():
    """A barrel chest on short hips, with the blend shape "Muscle": broad shoulders and a deep chest."""
    m = Mesh()
    rings, segs = 14, 20
    verts = []
    for r in range(rings + 1):
        v = r / rings
        y = -0.55 + 1.15 * v
        # Profile: narrow hips, wide chest, rounded shoulders closing at the neck.
        rad = 0.42 + 0.16 * math.sin(math.pi * min(1.0, v * 1.25)) - (0.3 * max(0.0, v - 0.8) / 0.2) ** 1.5
        rad = max(rad, 0.12)
        row = []
        for s in range(segs + 1):
            a = 2 * math.pi * s / segs
            cx, cz = math.sin(a), math.cos(a)
            p = [cx * rad * 1.15, y, cz * rad * 0.85]
            row.append(m.vertex(p, [cx, 0.15 * (0.5 - v), cz]))
        verts.append(row)
    for r in range(rings):
        for s in range(segs):
            a, b, c, d = verts[r][s], verts[r][s + 1], verts[r + 1][s + 1], verts[r + 1][s]
            m.tri(a, b, c)
            m.tri(a, c, d)
    top = m.vertex([0, 0.6, 0], [0, 1, 0])
    bottom = m.vertex([0, -0.55, 0], [0, -1, 0])
    for s in range(segs):
        m.tri(top, verts[rings][s + 1], verts[rings][s])
        m.tri(bottom, verts[0][s], verts[0][s + 1])
    deltas = []
    for k, p in enumerate(m.p):
        v = (p[1] + 0.55) / 1.15
        band = math.exp(-((v - 0.72) / 0.2) ** 2)  # shoulders and chest
        side = abs(p[0]) / 0.7
        deltas.append(r3([p[0] * 0.55 * band * (0.6 + side), 0.04 * band, p[2] * 0.45 * band]))
    return m.data([{"name": "Muscle", "deltaPositions": deltas}])


def meshes():
    for name, d in SHAPES.items():
        write_json("meshes/%s.mesh" % name, d, compact=True)
    write_json("meshes/strong_torso.mesh", strong_torso(), compact=True)
    # Gauge: a dark back plate and coloured bands, worst at the ends, best in the middle.
    write_json("meshes/gauge_back.mesh", annulus_sector(0.0, 1.62, -58, 58, 24, 0.02), compact=True)
    for name, a0, a1 in GAUGE_BANDS:
        write_json("meshes/gauge_%s.mesh" % name, annulus_sector(0.75, 1.5, a0, a1, max(2, int(abs(a1 - a0) / 4))),
                   compact=True)


GAUGE_BANDS = [
    ("red_l", -52, -30), ("orange_l", -30, -17), ("yellow_l", -17, -7), ("green", -7, 7),
    ("yellow_r", 7, 17), ("orange_r", 17, 30), ("red_r", 30, 52),
]
GAUGE_COLOURS = {"red": (0.92, 0.2, 0.2), "orange": (1.0, 0.55, 0.1), "yellow": (1.0, 0.88, 0.15),
                 "green": (0.25, 0.85, 0.3)}
