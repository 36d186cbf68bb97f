"""The launcher every level shares: ground, trampoline, strong character, seesaw, flyer and gauge."""
import math

from .meshes import GAUGE_BANDS
from .scene import asset, comp, mesh_view, ref
from .ui_kit import sound_template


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
        comp("PowerBar", _animation=ref("gauge", "ClipPlayer"), PowerText=ref("powerTextLabel", "Text"), minPower=10,
             tapSfx=ref("tapSfx"))])
    sound_template(sc, "tapSfx", "tap", 1.0)
    # The needle must be the gauge's first child.
    sc.add("needle", "Needle", parent="gauge", pos=(0, 0, -0.06))
    sc.part("needleBar", "needle", "box", "needle", (0, 0.78, 0), scale=(0.09, 1.5, 0.02))
    sc.part("needleTip", "needle", "pyramid", "needle", (0, 1.6, 0), rot=(0, 45, 0), scale=(0.14, 0.2, 0.02))
    sc.part("needleHub", "gauge", "cylinder", "needle_hub", (0, 0, -0.08), rot=(90, 0, 0), scale=(0.32, 0.04, 0.32))
    sc.part("gaugeBack", "gauge", "gauge_back", "gauge_back", (0, 0, 0.03))
    for name, _, _ in GAUGE_BANDS:
        sc.part("gaugeBand_" + name, "gauge", "gauge_" + name, "gauge_" + name.split("_")[0], (0, 0, 0))
