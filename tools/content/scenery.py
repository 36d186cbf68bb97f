"""Scenery: clouds, trees, hills and each level's landscape."""
import math


def cloud(sc, oid, parent, pos, size, material="cloud_soft"):
    sc.add(oid, "Cloud", parent=parent, pos=pos, scale=size)
    for k, (x, y, z, s) in enumerate(((0, 0, 0, 1.0), (0.8, -0.15, 0.1, 0.75), (-0.8, -0.2, 0, 0.7),
                                      (0.35, 0.35, 0.1, 0.7), (-0.4, 0.25, -0.1, 0.6))):
        sc.part("%s_%d" % (oid, k), oid, "ball", material, (x, y, z), scale=(s * 1.3, s, s))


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
