"""Materials: one file per colour, shared by every scene."""
from .files import write_json
from .meshes import GAUGE_COLOURS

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
