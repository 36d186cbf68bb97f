"""Obstacle templates (shared): rocks end the flight, the others only fill the sky."""
from .files import write_json
from .scene import Scene, asset, comp, ref
from .scenery import cloud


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
            comp("AudioSource", clip=asset("sounds/rock_hit.wav"), volume=0.9, playOnEnable=True)])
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
