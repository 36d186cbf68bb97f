#!/usr/bin/env python3
"""Generates the shipped game content: the loader scene, the level scenes, their templates, meshes,
materials, clips, state controllers, user-interface images and the upgrade catalogue.

Run from anywhere: python3 tools/gen_content.py. Only the standard library is used. Each level is one
entry of LEVELS below; everything a level shares with the others is built by the same functions, so
tuning the launcher or the shop happens in one place. Sounds come from tools/gen_sounds.py.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---------------------------------------------------------------------------------------------------
# Files


def write_text(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def write_json(path, data, compact=False):
    write_text(path, json.dumps(data, indent=None if compact else 1) + "\n")


def r3(v):
    return [round(float(x), 4) for x in v]


# ---------------------------------------------------------------------------------------------------
# Images: small RGBA PNGs drawn from signed distances, antialiased over one pixel.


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


def paint(layers):
    """layers: list of (distance function, colour) from bottom to top."""
    def shade(x, y, px=2 / 96):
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


def images():
    gold, dark_gold, white = (1.0, 0.82, 0.2, 1), (0.85, 0.55, 0.05, 1), (1, 1, 1, 1)
    write_png("ui/coin.png", 96, paint([
        (circle(0, 0, 0.95), dark_gold), (circle(0, 0, 0.78), gold),
        (union(box2(0, 0, 0.1, 0.5, 0.05), box2(0, 0.28, 0.3, 0.08, 0.06), box2(0, -0.28, 0.3, 0.08, 0.06),
               box2(-0.2, 0.14, 0.08, 0.14, 0.04), box2(0.2, -0.14, 0.08, 0.14, 0.04)), dark_gold)]))
    write_png("ui/diamond.png", 96, paint([
        (rhombus(0, 0, 0.8, 0.95), (0.2, 0.65, 1.0, 1)), (rhombus(-0.2, 0.2, 0.3, 0.4), (0.75, 0.95, 1.0, 0.9))]))
    write_png("ui/round.png", 96, paint([(circle(0, 0, 0.96), white)]))
    write_png("ui/rounded.png", 96, paint([(box2(0, 0, 0.96, 0.96, 0.3), white)]))
    write_png("ui/ring.png", 96, paint([(subtract(circle(0, 0, 0.96), circle(0, 0, 0.78)), white)]))
    ink = (0.15, 0.15, 0.22, 1)
    write_png("ui/icon_strength.png", 96, paint([
        (union(box2(0, 0, 0.55, 0.09, 0.04), box2(-0.5, 0, 0.12, 0.42, 0.06), box2(0.5, 0, 0.12, 0.42, 0.06),
               box2(-0.72, 0, 0.08, 0.28, 0.04), box2(0.72, 0, 0.08, 0.28, 0.04)), ink)]))
    write_png("ui/icon_offline.png", 96, paint([
        (subtract(circle(0, 0, 0.85), circle(0, 0, 0.68)), ink), (box2(0, 0.25, 0.07, 0.32, 0.04), ink),
        (box2(0.18, 0, 0.25, 0.07, 0.04), ink), (circle(0, 0, 0.1), ink)]))
    write_png("ui/icon_suit.png", 96, paint([
        (union(box2(0, -0.15, 0.42, 0.6, 0.1), box2(-0.55, 0.3, 0.25, 0.14, 0.06), box2(0.55, 0.3, 0.25, 0.14, 0.06)), ink),
        (circle(0, 0.5, 0.2), (1, 1, 1, 1))]))
    write_png("ui/hand.png", 96, paint([
        (union(box2(0.05, -0.35, 0.42, 0.45, 0.2), box2(-0.08, 0.3, 0.12, 0.55, 0.12)), (1, 1, 1, 1)),
        (circle(-0.08, 0.78, 0.1), (1, 0.85, 0.75, 1))]))


# ---------------------------------------------------------------------------------------------------
# Meshes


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


# ---------------------------------------------------------------------------------------------------
# Materials: one file per colour, shared by every scene.

MATERIALS = {}


def mat(name, color, lit=True, transparent=False):
    MATERIALS[name] = {"name": name, "color": list(color) + ([1] if len(color) == 3 else []), "lit": lit,
                       "transparent": transparent}
    return name


def sky(name, top, horizon, bottom):
    MATERIALS[name] = {"name": name, "skyTop": list(top) + [1], "skyHorizon": list(horizon) + [1],
                       "skyBottom": list(bottom) + [1]}
    return name


def base_materials():
    mat("skin", (1.0, 0.78, 0.62))
    mat("strong_shirt", (0.9, 0.22, 0.2))
    mat("strong_shorts", (0.2, 0.25, 0.55))
    mat("headband", (1.0, 0.85, 0.2))
    mat("eye", (0.08, 0.08, 0.1), lit=False)
    mat("flyer_suit", (0.1, 0.75, 0.85))
    mat("flyer_belt", (1.0, 0.85, 0.2))
    mat("hair", (0.3, 0.18, 0.1))
    mat("shoe", (0.95, 0.95, 0.95))
    mat("trampoline_frame", (0.15, 0.35, 0.85))
    mat("trampoline_pad", (0.12, 0.12, 0.16))
    mat("trampoline_spring", (0.8, 0.82, 0.88))
    mat("plank", (0.85, 0.58, 0.3))
    mat("plank_stripe", (0.95, 0.3, 0.25))
    mat("fulcrum", (0.45, 0.45, 0.52))
    mat("gauge_back", (0.1, 0.1, 0.16, 0.85), lit=False, transparent=True)
    for k, c in GAUGE_COLOURS.items():
        mat("gauge_" + k, c, lit=False)
    mat("needle", (1, 1, 1), lit=False)
    mat("needle_hub", (0.15, 0.15, 0.2), lit=False)
    mat("parachute_a", (0.95, 0.25, 0.3))
    mat("parachute_b", (1.0, 0.95, 0.9))
    mat("rope", (0.9, 0.9, 0.85))
    mat("rock", (0.45, 0.38, 0.33))
    mat("rock_dark", (0.3, 0.25, 0.22))
    mat("meteor", (0.55, 0.2, 0.12))
    mat("meteor_glow", (1.0, 0.55, 0.15), lit=False)
    mat("balloon_red", (0.95, 0.2, 0.3))
    mat("balloon_yellow", (1.0, 0.85, 0.2))
    mat("balloon_blue", (0.25, 0.55, 1.0))
    mat("string", (0.95, 0.95, 0.95), lit=False)
    mat("bird", (0.2, 0.2, 0.28))
    mat("beak", (1.0, 0.65, 0.1))
    mat("cloud", (1, 1, 1), lit=False)
    mat("cloud_soft", (1, 1, 1, 0.75), lit=False, transparent=True)
    mat("trunk", (0.45, 0.3, 0.18))
    mat("ui_dummy", (1, 1, 1))


def write_materials():
    for name, fields in MATERIALS.items():
        write_json("materials/%s.json" % name, {"type": "Material", "fields": fields}, compact=True)


# ---------------------------------------------------------------------------------------------------
# Animation clips and state controllers


def clip(path, name, length, wrap, curves, events=()):
    d = {"name": name, "length": length, "wrap": wrap, "curves": curves}
    if events:
        d["events"] = list(events)
    write_json(path, d)


def curve(path, prop, keys, smooth=True):
    return {"path": path, "property": prop, "interpolation": "Smooth" if smooth else "Linear",
            "keys": [{"time": t, "value": list(v)} for t, v in keys]}


def clips():
    clip("animation/PowerBarAnim3D.clip", "PowerBarAnim3D", 1.0, "PingPong",
         [curve("Needle", "Rotation", [(0, (0, 0, -44)), (1, (0, 0, 44))])])
    # Strong character: the model (a child whose pivot is at the feet) squashes and stretches.
    clip("animation/strong_idle.clip", "Idle", 1.2, "Loop",
         [curve("Model", "Scale", [(0, (1, 1, 1)), (0.6, (1.03, 0.97, 1.03)), (1.2, (1, 1, 1))])])
    clip("animation/strong_jump.clip", "Jump", 0.5, "Once",
         [curve("Model", "Scale", [(0, (1.18, 0.8, 1.18)), (0.12, (0.9, 1.14, 0.9)), (0.5, (1, 1, 1))]),
          curve("Model/ArmL", "Rotation", [(0, (0, 0, -20)), (0.15, (0, 0, -150)), (0.5, (0, 0, -20))]),
          curve("Model/ArmR", "Rotation", [(0, (0, 0, 20)), (0.15, (0, 0, 150)), (0.5, (0, 0, 20))])])
    clip("animation/strong_bigjump.clip", "BigJump", 0.9, "Once",
         [curve("Model", "Scale", [(0, (1, 1, 1)), (0.3, (1.3, 0.62, 1.3)), (0.36, (0.82, 1.25, 0.82)),
                                   (0.9, (1, 1, 1))]),
          curve("Model/ArmL", "Rotation", [(0, (0, 0, -20)), (0.3, (0, 0, -60)), (0.4, (0, 0, -170)), (0.9, (0, 0, -160))]),
          curve("Model/ArmR", "Rotation", [(0, (0, 0, 20)), (0.3, (0, 0, 60)), (0.4, (0, 0, 170)), (0.9, (0, 0, 160))])],
         [{"time": 0.32, "call": {"method": "doTheBigJump"}}])
    # Flyer: waiting it sways a little; flying, the cape-like arms flutter.
    clip("animation/flyer_idle.clip", "Idle", 1.6, "Loop",
         [curve("Model/ArmL", "Rotation", [(0, (0, 0, -25)), (0.8, (0, 0, -35)), (1.6, (0, 0, -25))]),
          curve("Model/ArmR", "Rotation", [(0, (0, 0, 25)), (0.8, (0, 0, 35)), (1.6, (0, 0, 25))])])
    clip("animation/flyer_fly.clip", "Fly", 0.5, "Loop",
         [curve("Model/ArmL", "Rotation", [(0, (0, 0, -172)), (0.25, (0, 0, -165)), (0.5, (0, 0, -172))]),
          curve("Model/ArmR", "Rotation", [(0, (0, 0, 172)), (0.25, (0, 0, 165)), (0.5, (0, 0, 172))]),
          curve("Model/LegL", "Rotation", [(0, (8, 0, 0)), (0.25, (-8, 0, 0)), (0.5, (8, 0, 0))]),
          curve("Model/LegR", "Rotation", [(0, (-8, 0, 0)), (0.25, (8, 0, 0)), (0.5, (-8, 0, 0))])])

    def state(name, clip_path, loop, nxt=""):
        return {"name": name, "clip": {"asset": clip_path}, "speed": 1, "loop": loop, "next": nxt}

    write_json("animation/strong_character.json", {"type": "AnimationController", "fields": {
        "name": "StrongCharacter", "initialState": "Idle", "states": [
            state("Idle", "animation/strong_idle.clip", True),
            state("Jump", "animation/strong_jump.clip", False, "Idle"),
            state("BigJump", "animation/strong_bigjump.clip", False)]}})
    write_json("animation/flyer.json", {"type": "AnimationController", "fields": {
        "name": "Flyer", "initialState": "Idle", "states": [
            state("Idle", "animation/flyer_idle.clip", True),
            state("Fly", "animation/flyer_fly.clip", True)]}})


# ---------------------------------------------------------------------------------------------------
# Scene building


def asset(path):
    return {"asset": path}


def ref(oid, comp=None):
    return {"ref": oid, "component": comp} if comp else {"ref": oid}


def tmpl(path):
    return {"template": path}


def binding(oid, comp, method, arg=None):
    b = {"target": ref(oid, comp), "method": method}
    if arg is not None:
        b["argument"] = arg
    return b


def comp(kind, **fields):
    return {"type": kind, "fields": fields}


def mesh_view(mesh, material):
    return comp("MeshView", mesh=asset("meshes/%s.mesh" % mesh), material=asset("materials/%s.json" % material))


class Scene:
    def __init__(self, name):
        self.name, self.objects, self.ids = name, [], set()
        self.ui_rects = {}

    def add(self, oid, name=None, parent=None, pos=None, rot=None, scale=None, comps=(), active=True, tag=None):
        assert oid not in self.ids, oid
        self.ids.add(oid)
        o = {"id": oid, "name": name or oid}
        if tag:
            o["tag"] = tag
        if not active:
            o["active"] = False
        if parent:
            o["parent"] = parent
        t = {}
        if pos is not None:
            t["position"] = r3(pos)
        if rot is not None:
            t["rotation"] = r3(rot)
        if scale is not None:
            t["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else r3([scale] * 3)
        if t:
            o["transform"] = t
        if comps:
            o["components"] = list(comps)
        self.objects.append(o)
        return oid

    def part(self, oid, parent, mesh, material, pos=(0, 0, 0), rot=None, scale=None, extra=()):
        return self.add(oid, parent=parent, pos=pos, rot=rot, scale=scale,
                        comps=[mesh_view(mesh, material)] + list(extra))

    # User interface: positions are anchored positions, turned into the local positions the platform
    # stores (relative to the parent's pivot), so layouts read as they would in a layout editor.
    def canvas(self, oid, sort=0, parent=None, active=True):
        self.ui_rects[oid] = ((1080, 1920), (0, 0))
        return self.add(oid, parent=parent, comps=[comp("Canvas", sortOrder=sort, designSize=[1080, 1920])],
                        active=active)

    def ui(self, oid, parent, amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), size=(100, 100), pos=(0, 0),
           comps=(), active=True, name=None):
        amax = amax or amin
        (pw, ph), (ppx, ppy) = self.ui_rects[parent]
        w = pw * (amax[0] - amin[0]) + size[0]
        h = ph * (amax[1] - amin[1]) + size[1]
        self.ui_rects[oid] = ((w, h), pivot)
        refx = -ppx * pw + (amin[0] + (amax[0] - amin[0]) * pivot[0]) * pw
        refy = -ppy * ph + (amin[1] + (amax[1] - amin[1]) * pivot[1]) * ph
        rect = comp("RectBox", anchorMin=list(amin), anchorMax=list(amax), pivot=list(pivot), sizeDelta=list(size))
        return self.add(oid, name=name, parent=parent, pos=(refx + pos[0], refy + pos[1], 0), comps=[rect] + list(comps),
                        active=active)

    def save(self, path):
        write_json(path, {"name": self.name, "objects": self.objects})


def image(color, texture=None, pointer=False, **extra):
    f = dict(color=list(color) + ([1] if len(color) == 3 else []), takesPointer=pointer)
    if texture:
        f["texture"] = asset("ui/%s.png" % texture)
    f.update(extra)
    return comp("Image", **f)


ALIGN = {"ul": 0, "uc": 1, "ur": 2, "ml": 3, "mc": 4, "mr": 5, "ll": 6, "lc": 7, "lr": 8}


def text(s, size, color=(1, 1, 1), align="mc", font="DejaVuSans-Bold", wrap=False):
    return comp("Text", text=s, fontSize=size, color=list(color) + ([1] if len(color) == 3 else []),
                alignment=ALIGN[align], font=font, wrap=wrap, takesPointer=False)


def shadowed_text(sc, oid, parent, s, size, color, pos, box, align="mc", amin=(0.5, 0.5), active=True):
    """A label with a soft dark drop shadow, readable over any sky."""
    holder = sc.ui(oid, parent, amin=amin, size=box, pos=pos, active=active)
    sc.ui(oid + "Shadow", holder, amin=(0, 0), amax=(1, 1), size=(0, 0), pos=(4, -5),
          comps=[text(s, size, (0, 0, 0, 0.45), align)])
    sc.ui(oid + "Label", holder, amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text(s, size, color, align)])
    return oid + "Label"


def sound_template(sc, oid, clip_name, volume=1.0):
    """An inactive object whose activation plays a sound (copied, activated and destroyed by the game)."""
    return sc.add(oid, active=False, comps=[comp("AudioSource", clip=asset("sounds/%s.wav" % clip_name),
                                                  volume=volume, playOnEnable=True)])


# ---------------------------------------------------------------------------------------------------
# The upgrade catalogue


def catalogue():
    # Level n uses record n (record 0 only for a level below 1). Strength value x 100 x power is the
    # height reached and the coins paid; one to three plays buy each of the first rungs.
    strength = [(0.8, 60), (1.0, 90), (1.25, 150), (1.5, 240), (1.8, 360), (2.1, 520), (2.5, 720), (2.9, 980),
                (3.4, 1300), (3.9, 1700), (4.5, 2200), (5.2, 2800), (6.0, 3500), (6.9, 4400), (8.0, 5500),
                (9.2, 6800), (10.5, 8400), (12.0, 10000)]
    # Past the hand-set rungs strength keeps rising slowly, so a long career never stalls, while a
    # flight at the top stays well under two minutes.
    for _ in range(16):
        v, p = strength[-1]
        strength.append((round(v * 1.0325, 2), int(round(p * 1.08, -1))))
    offline = [(0.5, 80), (1.0, 120), (1.5, 220), (2.0, 380), (3.0, 600), (4.0, 900), (5.0, 1300), (6.5, 1800),
               (8.0, 2500), (10.0, 3500)]
    # The suit's value scales the flyer's steering (1 = the level's own drag speed).
    suit = [(1.0, 100), (1.0, 150), (1.12, 300), (1.25, 600), (1.4, 1200), (1.55, 2400), (1.7, 4000), (1.85, 6000),
            (2.0, 9000)]

    def ladder(rows):
        return [{"value": v, "price": p} for v, p in rows]

    write_json("catalogue/upgrades.json", {"type": "UpgradeConfigScriptableObject", "fields": {"upgradeConfigData": [
        {"name": "Strength", "description": "Throw higher, earn more", "currentLevel": 1, "levels": ladder(strength)},
        {"name": "Offline Earnings", "description": "Coins while you are away", "currentLevel": 1,
         "levels": ladder(offline)},
        {"name": "Flight Suit", "description": "Steer sharper through the rocks", "currentLevel": 1, "levels": ladder(suit)},
    ]}})


CATEGORY_ICONS = ["icon_strength", "icon_offline", "icon_suit"]
CATEGORY_COLOURS = [(1.0, 0.55, 0.3, 0.96), (0.35, 0.7, 1.0, 0.96), (0.7, 0.5, 1.0, 0.96)]


# ---------------------------------------------------------------------------------------------------
# Loader scene: the persistent common object with the loader, the level counters and the HUD


def loader_scene(total_levels):
    sc = Scene("Loader")
    sc.add("audio", "AudioManager", comps=[comp("AudioSource", playOnEnable=False, volume=0.9),
                                           comp("AudioManager", fxSource=ref("audio", "AudioSource"))])
    sc.add("common", "Common", comps=[
        comp("LevelLoader", loadingScreen=ref("loading"), loadingText=ref("loadingText", "Text"), levelIndex=1, totalLevels=total_levels, isDebug=False),
        comp("LevelingSystem", CurrentLevelText=ref("curLevelText", "Text"), nextLevelText=ref("nextLevelText", "Text"),
             totalLevel=total_levels - 1),
        comp("CoreLoopUi", startingPanel=ref("loading"), commonLevel=ref("common"), WinPanel=ref("winPanel"),
             deathPanel=ref("deathPanel"), hudCanvas=ref("hud"))])
    sc.canvas("hud", sort=5, parent="common")
    # Level badges: the level being played and the next one, joined by a bar.
    sc.ui("levelBar", "hud", amin=(0.5, 1), pivot=(0.5, 1), size=(340, 80), pos=(0, -48),
          comps=[image((0, 0, 0, 0.25), "rounded")])
    sc.ui("levelBarFill", "levelBar", amin=(0.5, 0.5), size=(200, 16), comps=[image((1, 1, 1, 0.85))])
    for oid, x, col in (("cur", -130, (1.0, 0.75, 0.15)), ("next", 130, (0.55, 0.6, 0.7))):
        sc.ui(oid + "Badge", "levelBar", amin=(0.5, 0.5), size=(100, 100), pos=(x, 0), comps=[image(col, "round")])
        sc.ui(oid + "LevelText", oid + "Badge", amin=(0, 0), amax=(1, 1), size=(0, 0),
              comps=[text("1" if oid == "cur" else "2", 54)])
    sc.ui("levelCaption", "hud", amin=(0.5, 1), pivot=(0.5, 1), size=(400, 44), pos=(0, -140),
          comps=[text("LEVEL", 30, (1, 1, 1, 0.9))])
    # Outcome panels (no component of this game declares a win or a loss on its own).
    sc.canvas("outcome", sort=8, parent="common")
    for oid, title, col in (("winPanel", "YOU WIN!", (0.25, 0.8, 0.35, 0.92)),
                            ("deathPanel", "OUCH! TRY AGAIN", (0.85, 0.25, 0.25, 0.92))):
        sc.ui(oid, "outcome", amin=(0.5, 0.5), size=(860, 420), pos=(0, 200), comps=[image(col, "rounded")],
              active=False)
        sc.ui(oid + "Title", oid, amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text(title, 84)])
    # Loading screen over everything until the level scene has loaded.
    sc.canvas("loadingCanvas", sort=10, parent="common")
    sc.ui("loading", "loadingCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[image((0.32, 0.62, 0.98), pointer=True)])
    sc.ui("loadingSun", "loading", amin=(0.5, 0.5), size=(520, 520), pos=(0, 380), comps=[image((1, 0.9, 0.45, 0.5), "round")])
    sc.ui("loadingTitle", "loading", amin=(0.5, 0.5), size=(1000, 200), pos=(0, 380), comps=[text("SKYTOSS", 150)])
    sc.ui("loadingHint", "loading", amin=(0.5, 0.5), size=(1000, 100), pos=(0, 130),
          comps=[text("Tap to stop the needle in the green!", 44, (1, 1, 1, 0.9))])
    sc.ui("loadingText", "loading", amin=(0.5, 0), pivot=(0.5, 0), size=(800, 100), pos=(0, 220),
          comps=[text("Loading...", 56)])
    sc.save("scenes/Loader.json")


# ---------------------------------------------------------------------------------------------------
# Level scenes


# Launcher layout, shared by every level (tuned together: see tests/content).
TRAMPOLINE_X = 3.4
PIVOT = (-0.7, 0.8, 0.0)      # seesaw hinge
PLANK_LEN = 4.8
TILT = math.degrees(math.asin(PIVOT[1] / (PLANK_LEN / 2 - 0.05)))  # the low end rests on the ground
FLYER_X = PIVOT[0] - 1.95
STRONG_MASS = 6.0
STRONG_BOUNCE_SPEED = 7.0
STRONG_FAKE_GRAVITY = 2.5


def plank_point(d, up=0.1):
    """World point at distance d along the tilted plank from the hinge (positive towards the trampoline)."""
    a = math.radians(TILT)
    return (PIVOT[0] + d * math.cos(a) - up * math.sin(a), PIVOT[1] + d * math.sin(a) + up * math.cos(a), 0)


def strong_character(sc):
    sc.add("strong", "StrongCharacter", pos=(TRAMPOLINE_X, 2.2, 0), comps=[
        comp("RigidBody", mass=STRONG_MASS, useGravity=True, locks=1 | 4 | 8 | 16 | 32, angularDamping=0.5),
        comp("CapsuleCollider", centre=[0, 0.95, 0], radius=0.55, height=1.9, direction=1),
        comp("FakeGravity", rb=ref("strong", "RigidBody"), fakeGravity=STRONG_FAKE_GRAVITY),
        comp("StateMachinePlayer", controller=asset("animation/strong_character.json")),
        comp("StrongCharacter", rb=ref("strong", "RigidBody"), myAnimator=ref("strong", "StateMachinePlayer"),
             skinnedMesh=ref("strongTorso", "SkinnedMeshView"))])
    sc.add("strongModel", "Model", parent="strong", rot=(0, 180, 0))
    sc.add("strongTorso", "Torso", parent="strongModel", pos=(0, 1.05, 0), comps=[
        comp("SkinnedMeshView", mesh=asset("meshes/strong_torso.mesh"), material=asset("materials/strong_shirt.json"),
             weights=[0])])
    sc.part("strongHips", "strongModel", "sphere", "strong_shorts", (0, 0.5, 0), scale=(0.95, 0.45, 0.75))
    for side, x in (("L", -1), ("R", 1)):
        sc.part("strongLeg" + side, "strongModel", "capsule", "skin", (0.24 * x, 0.25, 0), scale=(0.22, 0.2, 0.22))
        sc.part("strongShoe" + side, "strongModel", "sphere", "shoe", (0.26 * x, 0.06, -0.06), scale=(0.3, 0.16, 0.4))
        arm = sc.add("strongArm" + side, "Arm" + side, parent="strongModel", pos=(0.62 * x, 1.45, 0),
                     rot=(0, 0, 20 * x))
        sc.part("strongUpper" + side, arm, "capsule", "skin", (0.0, -0.32, 0), scale=(0.2, 0.22, 0.2))
        sc.part("strongFist" + side, arm, "sphere", "skin", (0.0, -0.72, 0), scale=0.3)
        sc.part("strongEye" + side, "strongModel", "sphere", "eye", (0.12 * x, 1.98, -0.31), scale=(0.1, 0.12, 0.06))
    sc.part("strongHead", "strongModel", "sphere", "skin", (0, 1.88, -0.03), scale=(0.62, 0.62, 0.6))
    sc.part("strongBand", "strongModel", "cylinder", "headband", (0, 2.02, -0.03), scale=(0.64, 0.09, 0.62))
    sc.part("strongMouth", "strongModel", "box", "eye", (0, 1.76, -0.3), scale=(0.16, 0.03, 0.02))


def flyer(sc, lv):
    rest = plank_point(-1.95, 0.1)
    # The flyer's box stays level on the tilted plank: its uphill corner must clear the plank too, or
    # the physics pushes the two apart at the start and the plank swings loose.
    seat = rest[1] + 0.35 * math.tan(math.radians(TILT)) + 0.02
    sc.add("flyer", "Flyer", pos=(FLYER_X, seat, 0), comps=[
        comp("RigidBody", mass=1, useGravity=True, locks=1 | 4 | 8 | 16 | 32, angularDamping=0.5),
        comp("BoxCollider", centre=[0, 0.55, 0], size=[0.7, 1.1, 0.7]),
        comp("SwerveInputSystem"),
        comp("StateMachinePlayer", controller=asset("animation/flyer.json")),
        comp("SlimCharacter", xMin=FLYER_X - lv["width"], xMax=FLYER_X + lv["width"], flySpeed=lv["flySpeed"],
             dragSpeed=lv["dragSpeed"], childCharacter=ref("flyerModel"), parachute=ref("parachute"),
             myAnimator=ref("flyer", "StateMachinePlayer"), trails=[ref("trailL"), ref("trailR")],
             rb=ref("flyer", "RigidBody"))])
    # The model's body runs along its local +z (head) and faces local +y: sitting back at rest, and
    # upright, facing the camera, once the flight pose turns it to (-90, 0, 0).
    sc.add("flyerModel", "Model", parent="flyer", pos=(0, 0.3, 0), rot=(-35, 0, 0))
    sc.part("flyerBody", "flyerModel", "capsule", "flyer_suit", (0, 0, 0.35), rot=(90, 0, 0), scale=(0.36, 0.34, 0.3))
    sc.part("flyerBelt", "flyerModel", "cylinder", "flyer_belt", (0, 0, 0.12), rot=(90, 0, 0), scale=(0.38, 0.06, 0.32))
    sc.part("flyerHead", "flyerModel", "sphere", "skin", (0, 0, 1.02), scale=0.44)
    sc.part("flyerHair", "flyerModel", "sphere", "hair", (0, -0.04, 1.12), scale=(0.46, 0.42, 0.34))
    for side, x in (("L", -1), ("R", 1)):
        sc.part("flyerEye" + side, "flyerModel", "sphere", "eye", (0.09 * x, 0.2, 1.04), scale=(0.07, 0.04, 0.09))
        arm = sc.add("flyerArm" + side, "Arm" + side, parent="flyerModel", pos=(0.2 * x, 0, 0.62))
        # Arm pivots at the shoulder; the state clips swing it about the body's side axis.
        sc.add("flyerArmFix" + side, parent=arm, rot=(-90, 0, 0))
        sc.part("flyerArmMesh" + side, "flyerArmFix" + side, "capsule", "flyer_suit", (0, -0.3, 0), scale=(0.12, 0.19, 0.12))
        sc.part("flyerHand" + side, "flyerArmFix" + side, "sphere", "skin", (0, -0.66, 0), scale=0.15)
        leg = sc.add("flyerLeg" + side, "Leg" + side, parent="flyerModel", pos=(0.1 * x, 0, 0.0))
        sc.part("flyerLegMesh" + side, leg, "capsule", "flyer_suit", (0, 0, -0.32), rot=(90, 0, 0), scale=(0.13, 0.22, 0.13))
        sc.part("flyerShoe" + side, leg, "sphere", "shoe", (0, 0.05, -0.72), scale=(0.16, 0.2, 0.14))
    # Parachute: opens over the flyer when the flight ends.
    sc.add("parachute", "Parachute", parent="flyer", pos=(0, 2.9, 0), active=False,
           comps=[comp("AudioSource", clip=asset("sounds/parachute.wav"), volume=0.9, playOnEnable=True)])
    sc.part("canopy", "parachute", "sphere", "parachute_a", (0, 0, 0), scale=(3.0, 1.3, 3.0))
    sc.part("canopyStripe", "parachute", "sphere", "parachute_b", (0, 0.02, 0), scale=(1.2, 1.34, 3.04))
    sc.part("canopyCut", "parachute", "cylinder", "parachute_a", (0, -0.3, 0), scale=(3.02, 0.05, 3.02))
    for k, (x, z) in enumerate(((-1.2, 0), (1.2, 0), (0, -1.2), (0, 1.2))):
        # Lines lean from the canopy's rim in to the harness.
        sc.part("rope%d" % k, "parachute", "cylinder", "rope", (x * 0.5, -1.45, z * 0.5),
                rot=(math.degrees(math.atan2(-z, 2.3)), 0, math.degrees(math.atan2(x, 2.3))), scale=(0.03, 2.5, 0.03))
    # Trails from the feet, switched on with the flight.
    for side, x in (("L", -0.12), ("R", 0.12)):
        sc.add("trail" + side, "Trail" + side, parent="flyer", pos=(x, -0.2, 0.1), rot=(180, 0, 0), active=False,
               comps=[comp("ParticleEmitter", rate=45, lifetime=0.7, speed=5, spreadAngle=6, startSize=0.35,
                           endSize=0.05, startColor=list(lv["trail"]) + [0.9], endColor=[1, 1, 1, 0], maxParticles=80)]
               + ([comp("AudioSource", clip=asset("sounds/whoosh.wav"), volume=0.8, playOnEnable=True)]
                  if side == "L" else []))


def launcher(sc, lv):
    # Ground island and the water around it.
    sc.add("water", "Water", tag="Water", pos=(0, -0.3, 40), scale=(500, 1, 500),
           comps=[mesh_view("plane", lv["water"])])
    sc.add("ground", "Ground", pos=(0, -0.5, 2), comps=[
        mesh_view("cylinder", lv["ground"]), comp("BoxCollider", centre=[0, 0, 0], size=[1.4, 1, 1.4])],
           scale=(20, 1, 14))
    # Trampoline: a trigger over the pad; the pad squashes with the "Shake" tween.
    sc.add("trampoline", "Trampoline", pos=(TRAMPOLINE_X, 0, 0), comps=[
        comp("BoxCollider", trigger=True, centre=[0, 0.75, 0], size=[1.6, 0.5, 1.6]),
        comp("TheTrampoline", jumpForce=STRONG_MASS * STRONG_BOUNCE_SPEED, seaSawJumpAirTime=1.0,
             trampolineShake=ref("trampolinePad", "TweenList"), seaSawLandPos=ref("landMark"), boingSFX=ref("boingSfx"))])
    sc.add("trampolinePad", "Pad", parent="trampoline", pos=(0, 0.5, 0), comps=[
        comp("TweenList", tweens=[{"id": "Shake", "kind": 5, "value": [0.12, -0.35, 0.12], "duration": 0.35,
                                   "vibrato": 6, "elasticity": 0.6, "autoplay": False}])])
    sc.part("trampolineRim", "trampolinePad", "cylinder", "trampoline_frame", (0, 0, 0), scale=(2.1, 0.16, 2.1))
    sc.part("trampolineMat", "trampolinePad", "cylinder", "trampoline_pad", (0, 0.03, 0), scale=(1.75, 0.14, 1.75))
    for k in range(4):
        a = math.radians(45 + 90 * k)
        sc.part("trampolineLeg%d" % k, "trampoline", "cylinder", "trampoline_spring",
                (math.sin(a) * 0.85, 0.22, math.cos(a) * 0.85), scale=(0.1, 0.46, 0.1))
    sound_template(sc, "boingSfx", "bounce", 0.8)
    strong_character(sc)
    # Seesaw: a plank hinged over a fulcrum, its flyer end resting on the ground; the strong character
    # lands on the raised end and the plank throws the flyer up. The plank is held until that landing:
    # on its own it swings loose through the ground at the start.
    sc.part("fulcrum", None, "pyramid", "fulcrum", (PIVOT[0], PIVOT[1] / 2 - 0.02, 0), rot=(0, 45, 0),
            scale=(1.1, PIVOT[1] + 0.05, 1.1))
    sc.part("hingePin", None, "cylinder", "needle_hub", PIVOT, rot=(90, 0, 0), scale=(0.22, 1.5, 0.22))
    sc.add("seesaw", "Seesaw", pos=PIVOT, rot=(0, 0, TILT), comps=[
        comp("RigidBody", mass=1.5, angularDamping=0.05, locks=1 | 2 | 4 | 8 | 16),
        comp("BoxCollider", centre=[0, 0.05, 0], size=[PLANK_LEN, 0.2, 1.3]),
        comp("HingeJoint", anchor=[0, 0, 0], axis=[0, 0, 1]),
        comp("TheSeesaw", jumpSfx=ref("seesawSfx"), holdUntilLanding=True)])
    sc.part("plankMesh", "seesaw", "box", "plank", (0, 0.05, 0), scale=(PLANK_LEN, 0.2, 1.3))
    for k, x in enumerate((-1.6, 0, 1.6)):
        sc.part("plankStripe%d" % k, "seesaw", "box", "plank_stripe", (x, 0.06, 0), scale=(0.25, 0.21, 1.31))
    sc.add("landMark", "SeesawLandPos", pos=plank_point(1.9, 0.18))
    sound_template(sc, "seesawSfx", "seesaw", 1.0)
    flyer(sc, lv)


def power_gauge(sc, parent):
    sc.add("gauge", "PowerBar", parent=parent, pos=(0, 2.2, 8.5), scale=0.95, comps=[
        comp("ClipPlayer", clips=[{"name": "PowerBarAnim3D", "clip": asset("animation/PowerBarAnim3D.clip"), "speed": 1}]),
        comp("PowerBar", _animation=ref("gauge", "ClipPlayer"), PowerText=ref("powerTextLabel", "Text"), minPower=10)])
    # The needle must be the gauge's first child.
    sc.add("needle", "Needle", parent="gauge", pos=(0, 0, -0.06))
    sc.part("needleBar", "needle", "box", "needle", (0, 0.78, 0), scale=(0.09, 1.5, 0.02))
    sc.part("needleTip", "needle", "pyramid", "needle", (0, 1.6, 0), rot=(0, 45, 0), scale=(0.14, 0.2, 0.02))
    sc.part("needleHub", "gauge", "cylinder", "needle_hub", (0, 0, -0.08), rot=(90, 0, 0), scale=(0.32, 0.04, 0.32))
    sc.part("gaugeBack", "gauge", "gauge_back", "gauge_back", (0, 0, 0.03))
    for name, _, _ in GAUGE_BANDS:
        sc.part("gaugeBand_" + name, "gauge", "gauge_" + name, "gauge_" + name.split("_")[0], (0, 0, 0))


def cameras(sc, lv):
    sc.add("camFatty", "LaunchCamera", pos=(0.0, 4.6, -13.5), rot=(11, 3, 0), comps=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=600, clear=0)])
    power_gauge(sc, "camFatty")
    # Flight camera: rides with the flyer (whose rotation is locked), a little below and behind.
    sc.add("camSkinny", "FlightCamera", parent="flyer", pos=(0, 1.5, -17), rot=(-10, 0, 0), active=False, comps=[
        comp("Camera", fieldOfView=60, nearClip=0.3, farClip=600, clear=0),
        comp("TweenList", tweens=[{"id": "Shake", "kind": 3, "value": [0.8, 0.8, 0], "duration": 0.5,
                                   "vibrato": 14, "autoplay": False}])])
    # Speed lines streaming down past the flyer, shown from the hand-over to the end of the flight.
    sc.add("motionLines", "MotionLines", parent="camSkinny", pos=(0, 14, 16), rot=(180, 0, 0), comps=[
        comp("ParticleEmitter", rate=28, lifetime=0.9, speed=34, spreadAngle=32, startSize=0.16, endSize=0.1,
             startColor=[1, 1, 1, 0.7], endColor=[1, 1, 1, 0], maxParticles=60)])
    sc.add("confetti", "WinConfetti", parent="camSkinny", pos=(0, 5, 10), active=False, comps=[
        comp("ParticleEmitter", burstCount=140, lifetime=2.4, speed=11, spreadAngle=70, startSize=0.35, endSize=0.25,
             startColor=[1, 0.85, 0.2, 1], endColor=[1, 0.3, 0.6, 0.2], gravity=0.6, maxParticles=200)])
    sc.add("confetti2", "WinConfettiBlue", parent="confetti", comps=[
        comp("ParticleEmitter", burstCount=100, lifetime=2.4, speed=10, spreadAngle=75, startSize=0.3, endSize=0.2,
             startColor=[0.3, 0.8, 1, 1], endColor=[0.5, 1, 0.5, 0.2], gravity=0.6, maxParticles=150)])
    sc.add("cameras", "CameraManager", comps=[comp("CameraManager", camForFatty=ref("camFatty"), camForSkinny=ref("camSkinny"))])


def cloud(sc, oid, parent, pos, size, material="cloud_soft"):
    sc.add(oid, "Cloud", parent=parent, pos=pos, scale=size)
    for k, (x, y, z, s) in enumerate(((0, 0, 0, 1.0), (0.8, -0.15, 0.1, 0.75), (-0.8, -0.2, 0, 0.7),
                                      (0.35, 0.35, 0.1, 0.7), (-0.4, 0.25, -0.1, 0.6))):
        sc.part("%s_%d" % (oid, k), oid, "ball", material, (x, y, z), scale=(s * 1.3, s, s))


def sky_and_hazards(sc, lv):
    sc.add("atmosphere", "Atmosphere", comps=[comp(
        "SceneAtmosphere", ambientColor=list(lv["ambient"]) + [1], fog=True, fogColor=list(lv["fog"]) + [1],
        fogStart=25, fogEnd=lv["fogEnd"], sky=asset("materials/%s.json" % lv["sky"]))])
    sc.add("sun", "Light", rot=lv["sunRot"], comps=[comp("Light", color=list(lv["sun"]) + [1], intensity=1.0)])
    # Low clouds along the climb; the sky change hides them all.
    sc.add("clouds", "Clouds")
    k = 0
    y = 14.0
    while y < lv["skyAt"]:
        side = -1 if k % 2 == 0 else 1
        x = FLYER_X + side * (7 + (k * 37 % 9))
        cloud(sc, "cloud%d" % k, "clouds", (x, y, 14 + (k * 13 % 18)), 2.2 + (k * 7 % 5) * 0.5)
        k += 1
        y += 11 + (k * 17 % 9)
    # The sky trigger: a wide slab at the change altitude.
    sc.add("skyChanger", "SkyChanger", pos=(FLYER_X, lv["skyAt"], 0), comps=[
        comp("BoxCollider", trigger=True, size=[80, 2, 40]),
        comp("SkyChanger", skyBoxMat=asset("materials/%s.json" % lv["highSky"]), skyFogColor=list(lv["highFog"]) + [1],
             cloudFx=ref("cloudFx"), cloudsParent=ref("clouds"))])
    sc.add("cloudFx", "HighClouds", parent="camSkinny", pos=(0, 24, 20), rot=(180, 0, 0), active=False, comps=[
        comp("ParticleEmitter", rate=6, lifetime=3.5, speed=14, spreadAngle=50, startSize=3.5, endSize=5,
             startColor=list(lv["highCloud"]), endColor=list(lv["highCloud"][:3]) + [0], maxParticles=40)])
    # Obstacles: the spawner rides with the flyer, so clusters appear above wherever it flies.
    sc.add("obstacles", "Obstacles")
    sc.add("spawner", "ObstaclesSpawner", parent="flyer", pos=(0, 0, 1.5), comps=[comp(
        "ObstaclesSpawner", minSpawnDelay=lv["delays"][0], maxSpawnDelay=lv["delays"][1], playerYOffset=lv["offset"],
        maxCluster=lv["cluster"], randomObstacleToSpawn=[tmpl("templates/obstacles/%s.json" % t) for t in lv["mix"]],
        obstcaleParent=ref("obstacles"), canSpawn=True)])
    sc.add("miniTasks", "InLevelMiniTasks", comps=[comp(
        "InLevelMiniTasks", motionLines=ref("motionLines"), winConfetti=ref("confetti"),
        heightIndicator=ref("heightIndicator"), heightLabel=ref("heightIndicator", "WorldText"),
        camForSkinny=ref("camSkinny", "Camera"))])
    sc.add("heightIndicator", "HeightIndicator", pos=(FLYER_X + 1.6, 10, 0), active=False, comps=[
        comp("WorldText", text="0m", color=[1, 1, 1, 1], characterSize=0.9, anchor=1, alwaysOnTop=True)])
    sc.add("heightArrow", parent="heightIndicator", pos=(-1.5, 0.45, 0), comps=[mesh_view("pyramid", "needle")],
           rot=(0, 45, 90), scale=(0.4, 0.5, 0.05))


def feedback_ui(sc):
    sc.canvas("levelCanvas", sort=0)
    # Power read-out under the gauge and the pop-up praise for a stop near the centre.
    sc.ui("powerText", "levelCanvas", amin=(0.5, 1), pivot=(0.5, 1), size=(500, 110), pos=(0, -540),
          comps=[])
    sc.ui("powerTextShadow", "powerText", amin=(0, 0), amax=(1, 1), size=(0, 0), pos=(4, -5), comps=[])
    sc.ui("powerTextLabel", "powerText", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("", 96, (1, 1, 1))])
    sc.ui("feedback", "levelCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0))
    sc.ui("correctText", "feedback", amin=(0.5, 0.5), size=(900, 170), pos=(0, 190), active=False,
          comps=[image((0.2, 0.75, 0.3, 0.9), "rounded")])
    sc.ui("correctLabel", "correctText", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("PERFECT!", 110)])
    sc.ui("wrongText", "feedback", amin=(0.5, 0.5), size=(700, 150), pos=(0, 190), active=False,
          comps=[image((0.85, 0.3, 0.25, 0.9), "rounded")])
    sc.ui("wrongLabel", "wrongText", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("TOO EARLY!", 90)])
    sc.add("feedbackSystem", "GameplayUiFeedback", comps=[
        comp("GameplayUiFeedback", correctText=ref("correctText"), wrongText=ref("wrongText"))])
    # Tutorial, hidden by the first accepted tap.
    sc.ui("tutorial", "levelCanvas", amin=(0.5, 0.5), size=(900, 240), pos=(0, 270))
    sc.ui("tutorialBack", "tutorial", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[image((0, 0, 0, 0.35), "rounded")])
    sc.ui("tutorialText", "tutorial", amin=(0, 0), amax=(1, 1), size=(-40, -40), pos=(60, 0),
          comps=[text("TAP when the needle\nis in the GREEN!", 64, (1, 1, 1), "mc")])
    sc.ui("tutorialHand", "tutorial", amin=(0, 0.5), size=(150, 150), pos=(110, -10),
          comps=[image((1, 1, 1), "hand"), comp("TweenList", tweens=[
              {"id": "Tap", "kind": 5, "value": [-0.15, -0.15, 0], "duration": 0.6, "loops": -1, "vibrato": 2}])])
    sc.add("startTheGame", "StartTheGame", comps=[comp("StartTheGame", startingPanel=ref("tutorial"))])


def top_hud(sc):
    # Coins and diamonds at the top; flying coins head for the coin icon.
    sc.ui("coinPill", "levelCanvas", amin=(1, 1), pivot=(1, 1), size=(270, 96), pos=(-30, -44),
          comps=[image((0, 0, 0, 0.3), "rounded")])
    sc.ui("coinIcon", "coinPill", amin=(0, 0.5), size=(96, 96), pos=(40, 0), comps=[image((1, 1, 1), "coin")])
    sc.ui("coinText", "coinPill", amin=(0, 0), amax=(1, 1), size=(-110, 0), pos=(45, 0),
          comps=[text("$0", 54, (1, 1, 1), "mc")])
    sc.ui("diamondPill", "levelCanvas", amin=(0, 1), pivot=(0, 1), size=(210, 96), pos=(30, -44),
          comps=[image((0, 0, 0, 0.3), "rounded")])
    sc.ui("diamondIcon", "diamondPill", amin=(0, 0.5), size=(80, 80), pos=(45, 0), comps=[image((1, 1, 1), "diamond")])
    sc.ui("diamondTotal", "diamondPill", amin=(0, 0), amax=(1, 1), size=(-90, 0), pos=(40, 0),
          comps=[text("0", 54, (1, 1, 1), "mc")])
    # What time away paid, shown for a moment when the game comes back.
    sc.ui("returnPanel", "levelCanvas", amin=(0.5, 1), pivot=(0.5, 1), size=(820, 90), pos=(0, -200), active=False,
          comps=[image((0, 0, 0, 0.45), "rounded")])
    sc.ui("returnLine", "returnPanel", amin=(0, 0), amax=(1, 1), size=(-30, 0), comps=[text("", 46, (1.0, 0.87, 0.3))])


def shop_ui(sc):
    # Bottom panel: category icons, the selected category's texts and price, the buy button.
    sc.ui("bottomPanel", "levelCanvas", amin=(0, 0), amax=(1, 0), pivot=(0.5, 0), size=(-40, 640), pos=(0, 20),
          comps=[image(CATEGORY_COLOURS[0], "rounded", pointer=True)])
    for i, icon in enumerate(CATEGORY_ICONS):
        x = (i - 1) * 250
        sc.ui("icon%d" % i, "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(210, 210), pos=(x, -30),
              comps=[image((1, 1, 1, 0.95), "rounded"), comp("Button", onClick=binding(
                  "uiController", "UIController", "OnUpgradeCategoryIconClicked", i))])
        sc.ui("icon%dArt" % i, "icon%d" % i, amin=(0.5, 0.5), size=(150, 150), comps=[image((1, 1, 1), icon)])
        # "Block": the selection frame, shown only on the selected icon (with the tap sound).
        sc.ui("icon%dBlock" % i, "icon%d" % i, amin=(0, 0), amax=(1, 1), size=(26, 26), name="Block",
              comps=[image((1, 1, 1), "ring"), comp("AudioSource", clip=asset("sounds/shop_tap.wav"), volume=0.6,
                                                     playOnEnable=True)])
    sc.ui("upgradeTitle", "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(940, 80), pos=(0, -262),
          comps=[text("Strength (1)", 62, (1, 1, 1))])
    sc.ui("upgradeDescription", "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(940, 60), pos=(0, -340),
          comps=[text("", 40, (1, 1, 1, 0.92))])
    sc.ui("buyButton", "bottomPanel", amin=(0.5, 0), pivot=(0.5, 0), size=(560, 150), pos=(0, 40), comps=[
        image((0.2, 0.78, 0.3), "rounded", pointer=True),
        comp("Button", normalColor=[1, 1, 1, 1], disabledColor=[0.55, 0.55, 0.55, 0.8],
             onClick=binding("uiController", "UIController", "OnUpgradeWithCoinsClicked"))])
    sc.ui("buyCaption", "buyButton", amin=(0, 0.5), amax=(1, 1), size=(0, 0), pos=(0, -12),
          comps=[text("UPGRADE", 44, (1, 1, 1, 0.9))])
    sc.ui("buyCoin", "buyButton", amin=(0.5, 0.3), size=(56, 56), pos=(-105, 4), comps=[image((1, 1, 1), "coin")])
    sc.ui("upgradePrice", "buyButton", amin=(0.5, 0.3), size=(300, 70), pos=(80, 4),
          comps=[text("$0", 56, (1, 1, 1), "ml")])


def reward_ui(sc):
    sc.canvas("rewardCanvas", sort=3)
    sc.ui("rewardPanel", "rewardCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0), active=False,
          comps=[image((0, 0, 0, 0.35), pointer=True)])
    sc.ui("rewardCard", "rewardPanel", amin=(0.5, 0.5), size=(860, 760), pos=(0, 60),
          comps=[image((1, 1, 1, 0.96), "rounded", pointer=True)])
    sc.ui("rewardTitle", "rewardCard", amin=(0.5, 1), pivot=(0.5, 1), size=(800, 110), pos=(0, -50),
          comps=[text("YOU EARNED", 80, (0.2, 0.25, 0.4))])
    sc.ui("rewardCoin", "rewardCard", amin=(0.5, 0.5), size=(150, 150), pos=(-210, 70), comps=[image((1, 1, 1), "coin")])
    sc.ui("earnedMoney", "rewardCard", amin=(0.5, 0.5), size=(460, 160), pos=(90, 70),
          comps=[text("$0", 120, (0.95, 0.6, 0.05), "ml")])
    # Diamond counter of the level (written only when diamonds are counted).
    sc.ui("diamondPanel", "rewardCard", amin=(0.5, 0.5), size=(400, 70), pos=(0, -50))
    sc.ui("diamondCollected", "diamondPanel", amin=(0, 0), amax=(1, 1), size=(0, 0),
          comps=[text("", 50, (0.2, 0.55, 0.95))])
    sc.ui("collectButton", "rewardCard", amin=(0.5, 0), pivot=(0.5, 0), size=(560, 160), pos=(0, 60), comps=[
        image((0.2, 0.78, 0.3), "rounded", pointer=True),
        comp("Button", onClick=binding("moneyEarn", "MoneyEarnSystem", "collectTheMoney"))])
    sc.ui("collectLabel", "collectButton", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("COLLECT", 72)])
    # Flying sprites: copies fly to the HUD icons and vanish there.
    sc.ui("flyLayer", "rewardCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0))
    sc.ui("flyingCoin", "flyLayer", amin=(0.5, 0.5), size=(80, 80), pos=(0, 80), active=False, comps=[
        image((1, 1, 1), "coin"), comp("CoinMovingUi", toTransform=ref("coinIcon"), speed=2600, delay=0.35, canMove=False),
        comp("AudioSource", clip=asset("sounds/coin.wav"), volume=0.12, playOnEnable=True)])
    sc.ui("flyingDiamond", "flyLayer", amin=(0.5, 0.5), size=(70, 70), pos=(0, 80), active=False, comps=[
        image((1, 1, 1), "diamond"), comp("CoinMovingUi", toTransform=ref("diamondIcon"), speed=2200, delay=0.5, canMove=False)])
    sc.add("moneyEarn", "MoneyEarnSystem", comps=[comp(
        "MoneyEarnSystem", objToDisable=ref("collectButton"), flyingMoney=ref("flyingCoin"), coinMin=-260, coinMax=260)])
    sc.add("diamondRewards", "DiamondRewardSystem", comps=[comp(
        "DiamondRewardSystem", flyingDiamond=ref("flyingDiamond"), panel=ref("diamondPanel"), nextButton=ref("collectButton"),
        diamondCollectedText=ref("diamondCollected", "Text"), totalDiamondsText=ref("diamondTotal", "Text"),
        coinMin=-200, coinMax=200)])


def level_scene(lv):
    sc = Scene(lv["name"])
    sc.add("guard", "PlayFromAnyScene", comps=[comp("PlayFromAnyScene")])
    sc.add("haptics", "HapticManager", comps=[comp("HapticManager")])
    sc.add("economy", "EconomyManager", comps=[comp("EconomyManager")])
    sc.add("upgrades", "UpgradeManager", comps=[comp("UpgradeManager", upgradeConfig=asset("catalogue/upgrades.json"))])
    sc.add("offline", "OfflineEarningsManager", comps=[comp(
        "OfflineEarningsManager", minRequiredSecondsToGiveReward=300, returnText=ref("returnLine", "Text"),
        returnPanel=ref("returnPanel"),
        flyingMoney=ref("flyingCoin"), coinMin=-160, coinMax=160)])
    launcher(sc, lv)
    cameras(sc, lv)
    sky_and_hazards(sc, lv)
    lv["scenery"](sc, lv)
    feedback_ui(sc)
    top_hud(sc)
    shop_ui(sc)
    reward_ui(sc)
    sc.add("uiController", "UIController", comps=[comp(
        "UIController", icons=[ref("icon%d" % i) for i in range(len(CATEGORY_ICONS))], bottomPanel=ref("bottomPanel"),
        upgradeButton=ref("buyButton", "Button"), rewardPanel=ref("rewardPanel"),
        earnedMoneyText=ref("earnedMoney", "Text"), buyPanelImage=ref("bottomPanel", "Image"),
        itemBgColors=[list(c) for c in CATEGORY_COLOURS], coinAmountTxt=ref("coinText", "Text"),
        upgradeTitleTxt=ref("upgradeTitle", "Text"), upgradeDescriptionTxt=ref("upgradeDescription", "Text"),
        upgradePriceTxt=ref("upgradePrice", "Text"))])
    sc.save("scenes/%s.json" % lv["name"])


# ---------------------------------------------------------------------------------------------------
# Obstacle templates (shared): rocks end the flight, the others only fill the sky.


def obstacle_templates():
    def save(sc, name):
        write_json("templates/obstacles/%s.json" % name, {"objects": sc.objects})

    def rock(name, material, dark, size, glow=None):
        sc = Scene(name)
        sc.add("rock", name, scale=size, comps=[comp("SphereCollider", trigger=True, radius=0.62),
                                                comp("TheRock", fx=ref("fx"))])
        sc.part("body", "rock", "ball", material, rot=(20, 30, 10), scale=(1.1, 0.95, 1.0))
        sc.part("lump1", "rock", "ball", dark, (0.35, 0.25, -0.2), rot=(10, 60, 0), scale=0.55)
        sc.part("lump2", "rock", "ball", dark, (-0.3, -0.3, -0.15), rot=(40, 0, 20), scale=0.5)
        sc.part("lump3", "rock", "ball", material, (-0.2, 0.35, -0.3), scale=0.42)
        if glow:
            sc.part("glow", "rock", "ball", glow, (0, -0.55, 0.05), scale=(0.8, 0.5, 0.8))
            sc.add("smoke", parent="rock", pos=(0, 0.5, 0), comps=[comp(
                "ParticleEmitter", rate=18, lifetime=0.8, speed=3, spreadAngle=20, startSize=0.6, endSize=1.4,
                startColor=[1, 0.6, 0.2, 0.8], endColor=[0.3, 0.3, 0.3, 0], maxParticles=30)])
        sc.add("fx", "HitFx", parent="rock", active=False, comps=[
            comp("ParticleEmitter", burstCount=60, lifetime=0.9, speed=9, spreadAngle=180, startSize=0.6, endSize=0.1,
                 startColor=[1, 0.75, 0.3, 1], endColor=[0.4, 0.35, 0.3, 0], gravity=0.3, maxParticles=80),
            comp("AudioSource", clip=asset("sounds/seesaw.wav"), volume=1.0, playOnEnable=True, pitch=0.7)])
        save(sc, name)

    rock("Rock", "rock", "rock_dark", 2.4)
    rock("BigRock", "rock_dark", "rock", 3.4)
    rock("Meteor", "meteor", "rock_dark", 2.6, glow="meteor_glow")

    def balloons(name, colours):
        sc = Scene(name)
        sc.add("root", name, scale=1.4)
        for k, (c, x, y) in enumerate(zip(colours, (-0.55, 0.5, 0.0), (0.1, 0.25, 0.75))):
            sc.part("b%d" % k, "root", "sphere", c, (x, y + 0.6, 0), scale=(0.75, 0.9, 0.75))
            sc.part("s%d" % k, "root", "box", "string", (x * 0.5, y * 0.5 - 0.2, 0), rot=(0, 0, x * 30),
                    scale=(0.02, 1.4 + y * 0.6, 0.02))
        save(sc, name)

    balloons("Balloons", ["balloon_red", "balloon_yellow", "balloon_blue"])

    sc = Scene("Birds")
    sc.add("root", "Birds", scale=1.3, comps=[comp("TweenList", tweens=[
        {"id": "Glide", "kind": 0, "value": [3, 0, 0], "relative": True, "duration": 2.5, "loops": -1,
         "loopKind": 1, "ease": 3}])])
    for k, (x, y) in enumerate(((0, 0), (-1.4, -0.6), (1.3, -0.8))):
        b = sc.add("bird%d" % k, parent="root", pos=(x, y, 0))
        sc.part("body%d" % k, b, "sphere", "bird", scale=(0.7, 0.35, 0.35))
        sc.part("beak%d" % k, b, "pyramid", "beak", (0.42, 0.02, 0), rot=(0, 0, -90), scale=(0.16, 0.25, 0.16))
        for side in (-1, 1):
            sc.add("wing%d%d" % (k, side + 1), parent=b, pos=(0, 0.1, 0), comps=[comp("TweenList", tweens=[
                {"id": "Flap", "kind": 1, "value": [0, 0, 40 * side], "relative": True, "duration": 0.25,
                 "loops": -1, "loopKind": 1}])])
            sc.part("wingMesh%d%d" % (k, side + 1), "wing%d%d" % (k, side + 1), "box", "bird",
                    (0, 0, 0.45 * side), scale=(0.45, 0.06, 0.8))
    save(sc, "Birds")

    sc = Scene("Cloudlet")
    sc.add("root", "Cloudlet", scale=1.0)
    cloud(sc, "puff", "root", (0, 0, 0), 2.0, "cloud")
    save(sc, "Cloudlet")


# ---------------------------------------------------------------------------------------------------
# Scenery per level


def trees(sc, lv, kind):
    spots = [(-7.5, 6), (-9, 11), (7.5, 5), (9.5, 10), (-5, 12), (5.5, 13), (0.5, 14), (-11, 3), (11, 2)]
    for k, (x, z) in enumerate(spots):
        t = sc.add("tree%d" % k, "Tree", pos=(x, 0, z), scale=1 + (k % 3) * 0.25)
        if kind == "palm":
            sc.part("trunk%d" % k, t, "cylinder", "trunk", (0, 1.4, 0), rot=(0, 0, 8), scale=(0.25, 2.8, 0.25))
            for j in range(5):
                a = 72 * j
                sc.part("leaf%d_%d" % (k, j), t, "box", lv["foliage"], (math.sin(math.radians(a)) * 0.7, 2.85,
                        math.cos(math.radians(a)) * 0.7), rot=(25, a, 0), scale=(0.3, 0.08, 1.6))
        elif kind == "pine":
            sc.part("trunk%d" % k, t, "cylinder", "trunk", (0, 0.4, 0), scale=(0.25, 0.8, 0.25))
            for j, (y, s) in enumerate(((1.2, 1.8), (2.1, 1.4), (2.9, 0.9))):
                sc.part("cone%d_%d" % (k, j), t, "cone", lv["foliage"], (0, y, 0), scale=(s, 1.3, s))
            sc.part("snow%d" % k, t, "cone", "snow_cap", (0, 3.35, 0), scale=(0.5, 0.45, 0.5))
        elif kind == "cactus":
            sc.part("cactus%d" % k, t, "capsule", lv["foliage"], (0, 1.2, 0), scale=(0.4, 0.6, 0.4))
            sc.part("cactusArm%d" % k, t, "capsule", lv["foliage"], (0.45, 1.5, 0), scale=(0.22, 0.3, 0.22))
        else:
            sc.part("trunk%d" % k, t, "cylinder", "trunk", (0, 0.7, 0), scale=(0.3, 1.4, 0.3))
            sc.part("crown%d" % k, t, "sphere", lv["foliage"], (0, 2.0, 0), scale=(1.8, 1.6, 1.8))
            sc.part("crownB%d" % k, t, "sphere", lv["foliage"], (0.4, 2.6, 0.2), scale=(1.1, 1.0, 1.1))


def hills(sc, lv, count=7, material=None, far=70, height=(12, 30)):
    for k in range(count):
        a = -60 + 120 * k / (count - 1)
        x, z = math.sin(math.radians(a)) * far, math.cos(math.radians(a)) * far + 10
        h = height[0] + (k * 7 % 5) / 4 * (height[1] - height[0])
        sc.part("hill%d" % k, None, "cone" if lv["peaks"] else "sphere", material or lv["hill"], (x, 0 if lv["peaks"] else -h * 0.2, z),
                scale=(h * 1.3, h, h * 1.3))
        if lv["peaks"]:
            sc.part("peak%d" % k, None, "cone", "snow_cap", (x, h * 0.36, z), scale=(h * 0.37, h * 0.28, h * 0.37))


def meadow(sc, lv):
    trees(sc, lv, "round")
    hills(sc, lv)
    for k, (x, z) in enumerate(((-3, 4), (2, 5.5), (-6, 2), (6.5, 3))):
        sc.part("flower%d" % k, None, "sphere", "flower", (x, 0.12, z), scale=0.3)


def beach(sc, lv):
    trees(sc, lv, "palm")
    hills(sc, lv, 5, far=90)
    sc.part("umbrella", None, "cone", "balloon_red", (-6, 1.8, 4.5), scale=(2.4, 0.6, 2.4))
    sc.part("umbrellaPole", None, "cylinder", "string", (-6, 0.9, 4.5), scale=(0.08, 1.8, 0.08))
    sc.part("towel", None, "box", "balloon_blue", (-5, 0.02, 3.5), scale=(1, 0.02, 2))


def canyon(sc, lv):
    trees(sc, lv, "cactus")
    for k, (x, z, w, h) in enumerate(((-16, 20, 8, 14), (17, 24, 10, 18), (-30, 45, 14, 26), (28, 50, 16, 30),
                                      (0, 80, 30, 22))):
        sc.part("mesa%d" % k, None, "box", lv["hill"], (x, h / 2, z), scale=(w, h, w * 0.8))
        sc.part("mesaTop%d" % k, None, "box", "mesa_top", (x, h + 0.3, z), scale=(w * 1.05, 0.6, w * 0.85))


def snow(sc, lv):
    trees(sc, lv, "pine")
    hills(sc, lv, 7, far=80, height=(20, 40))


LEVELS = [
    dict(name="Level1", sky="sky_meadow", highSky="sky_meadow_high", fog=(0.72, 0.86, 0.98), highFog=(0.45, 0.6, 0.95),
         fogEnd=320, ambient=(0.55, 0.58, 0.62), sun=(1, 0.97, 0.9), sunRot=(50, 30, 0), skyAt=70,
         water="water_blue", ground="grass", hill="hill_green", foliage="leaf_green", peaks=False,
         highCloud=(1, 1, 1, 0.8), trail=(1, 1, 1), flySpeed=13, dragSpeed=0.9, width=4.5,
         delays=(1.6, 3.0), offset=40, cluster=2, mix=["Balloons", "Balloons", "Birds", "Cloudlet", "Rock"],
         scenery=meadow),
    dict(name="Level2", sky="sky_beach", highSky="sky_beach_high", fog=(0.95, 0.85, 0.75), highFog=(0.95, 0.6, 0.55),
         fogEnd=300, ambient=(0.6, 0.56, 0.52), sun=(1, 0.92, 0.78), sunRot=(35, -40, 0), skyAt=110,
         water="water_turquoise", ground="sand", hill="hill_beach", foliage="leaf_palm", peaks=False,
         highCloud=(1, 0.9, 0.85, 0.8), trail=(1, 0.95, 0.6), flySpeed=15, dragSpeed=0.95, width=4.5,
         delays=(1.4, 2.7), offset=40, cluster=3, mix=["Balloons", "Birds", "Cloudlet", "Rock", "Rock"],
         scenery=beach),
    dict(name="Level3", sky="sky_canyon", highSky="sky_canyon_high", fog=(0.95, 0.62, 0.45), highFog=(0.45, 0.3, 0.55),
         fogEnd=260, ambient=(0.6, 0.48, 0.45), sun=(1, 0.8, 0.6), sunRot=(20, 50, 0), skyAt=160,
         water="water_dusk", ground="red_sand", hill="mesa", foliage="cactus", peaks=False,
         highCloud=(1, 0.75, 0.6, 0.8), trail=(1, 0.7, 0.4), flySpeed=17, dragSpeed=1.0, width=5,
         delays=(1.2, 2.4), offset=45, cluster=4, mix=["Birds", "Cloudlet", "Rock", "BigRock", "Meteor"],
         scenery=canyon),
    dict(name="Level4", sky="sky_snow", highSky="sky_space", fog=(0.85, 0.9, 0.97), highFog=(0.12, 0.12, 0.3),
         fogEnd=300, ambient=(0.6, 0.63, 0.7), sun=(0.95, 0.97, 1), sunRot=(40, -20, 0), skyAt=230,
         water="water_ice", ground="snow", hill="hill_snow", foliage="pine", peaks=True,
         highCloud=(0.8, 0.85, 1, 0.7), trail=(0.7, 0.9, 1), flySpeed=19, dragSpeed=1.05, width=5,
         delays=(1.0, 2.2), offset=45, cluster=5, mix=["Cloudlet", "Balloons", "Rock", "BigRock", "Meteor", "Meteor"],
         scenery=snow),
]


def level_materials():
    sky("sky_meadow", (0.3, 0.58, 0.98), (0.72, 0.86, 0.98), (0.8, 0.9, 0.98))
    sky("sky_meadow_high", (0.12, 0.28, 0.8), (0.45, 0.6, 0.95), (0.6, 0.72, 0.98))
    sky("sky_beach", (0.35, 0.7, 0.98), (0.98, 0.86, 0.72), (0.98, 0.9, 0.8))
    sky("sky_beach_high", (0.35, 0.3, 0.75), (0.98, 0.6, 0.55), (0.98, 0.75, 0.6))
    sky("sky_canyon", (0.45, 0.35, 0.7), (0.98, 0.62, 0.42), (0.98, 0.75, 0.5))
    sky("sky_canyon_high", (0.1, 0.08, 0.3), (0.45, 0.3, 0.55), (0.6, 0.4, 0.55))
    sky("sky_snow", (0.45, 0.68, 0.95), (0.85, 0.9, 0.97), (0.92, 0.95, 1.0))
    sky("sky_space", (0.02, 0.02, 0.1), (0.12, 0.12, 0.3), (0.2, 0.22, 0.4))
    mat("water_blue", (0.25, 0.55, 0.9))
    mat("water_turquoise", (0.2, 0.78, 0.82))
    mat("water_dusk", (0.55, 0.35, 0.55))
    mat("water_ice", (0.6, 0.8, 0.95))
    mat("grass", (0.45, 0.78, 0.32))
    mat("sand", (0.98, 0.86, 0.6))
    mat("red_sand", (0.85, 0.5, 0.32))
    mat("snow", (0.95, 0.97, 1.0))
    mat("snow_cap", (1, 1, 1))
    mat("hill_green", (0.35, 0.65, 0.35))
    mat("hill_beach", (0.5, 0.7, 0.45))
    mat("hill_snow", (0.55, 0.62, 0.75))
    mat("mesa", (0.75, 0.38, 0.25))
    mat("mesa_top", (0.85, 0.5, 0.3))
    mat("leaf_green", (0.25, 0.65, 0.25))
    mat("leaf_palm", (0.3, 0.7, 0.25))
    mat("cactus", (0.35, 0.6, 0.3))
    mat("pine", (0.15, 0.45, 0.3))
    mat("flower", (1, 0.45, 0.7))


# ---------------------------------------------------------------------------------------------------


def scene_list():
    mine = ["scenes/Loader.json"] + ["scenes/%s.json" % lv["name"] for lv in LEVELS]
    others = []
    path = os.path.join(ROOT, "scenes.json")
    if os.path.exists(path):
        with open(path) as f:
            for e in json.load(f).get("scenes", []):
                p = e if isinstance(e, str) else e.get("path")
                if p not in mine:
                    others.append(e)
    write_json("scenes.json", {"scenes": mine + others})


def main():
    base_materials()
    level_materials()
    meshes()
    images()
    clips()
    catalogue()
    obstacle_templates()
    loader_scene(len(LEVELS) + 1)
    for lv in LEVELS:
        level_scene(lv)
    write_materials()
    scene_list()


if __name__ == "__main__":
    main()
