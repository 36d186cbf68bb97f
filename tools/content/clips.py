"""Animation clips and state controllers."""
from .files import write_json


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
