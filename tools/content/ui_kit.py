"""The user-interface kit: its images, image and text components, and small composites."""
from .painter import box2, circle, paint, rhombus, subtract, union, write_png
from .scene import asset, comp


ROUNDED_SIZE = 128    # pixels of ui/rounded.png
ROUNDED_BORDER = 36   # its corners' radius (32) and margin, in its pixels
ROUNDED_DEPTH = 44    # canvas pixels a rounded corner takes on screen


def image(color, texture=None, pointer=False, **extra):
    f = dict(color=list(color) + ([1] if len(color) == 3 else []), takesPointer=pointer)
    if texture:
        f["texture"] = asset("ui/%s.png" % texture)
    if texture in ("rounded", "panel", "frame"):
        f.update(sliceBorder=ROUNDED_BORDER, sliceSize=ROUNDED_DEPTH)
    f.update(extra)
    return comp("Image", **f)


ALIGN = {"ul": 0, "uc": 1, "ur": 2, "ml": 3, "mc": 4, "mr": 5, "ll": 6, "lc": 7, "lr": 8}


# The HUD's backing: dark and nearly opaque, so clouds, confetti and the sky never show through its texts.
HUD_BACK = (0.12, 0.15, 0.26, 0.88)
OUTLINE = [0.08, 0.1, 0.2, 0.85]
BUTTON_GREEN = (0.13, 0.6, 0.22)  # white labels on it read at 3.7:1


def text(s, size, color=(1, 1, 1), align="mc", font="DejaVuSans-Bold", wrap=False, outline=0):
    extra = {"outlineColor": OUTLINE, "outlineWidth": outline} if outline else {}
    return comp("Text", text=s, fontSize=size, color=list(color) + ([1] if len(color) == 3 else []),
                alignment=ALIGN[align], font=font, wrap=wrap, takesPointer=False, **extra)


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


def images():
    gold, dark_gold, white = (1.0, 0.82, 0.2, 1), (0.85, 0.55, 0.05, 1), (1, 1, 1, 1)
    write_png("ui/coin.png", 96, paint([
        (circle(0, 0, 0.95), dark_gold), (circle(0, 0, 0.78), gold),
        (union(box2(0, 0, 0.1, 0.5, 0.05), box2(0, 0.28, 0.3, 0.08, 0.06), box2(0, -0.28, 0.3, 0.08, 0.06),
               box2(-0.2, 0.14, 0.08, 0.14, 0.04), box2(0.2, -0.14, 0.08, 0.14, 0.04)), dark_gold)]))
    write_png("ui/diamond.png", 96, paint([
        (rhombus(0, 0, 0.8, 0.95), (0.2, 0.65, 1.0, 1)), (rhombus(-0.2, 0.2, 0.3, 0.4), (0.75, 0.95, 1.0, 0.9))]))
    write_png("ui/round.png", 96, paint([(circle(0, 0, 0.96), white)]))
    # Drawn nine-sliced (ROUNDED_BORDER pixels of each side are corner and edge), so corners stay round
    # and sharp on panels of any size.
    write_png("ui/rounded.png", ROUNDED_SIZE, paint([(box2(0, 0, 0.97, 0.97, 0.5), white)], ROUNDED_SIZE))
    # The same with a dark rim, for panels that must stand out from any level behind them.
    write_png("ui/panel.png", ROUNDED_SIZE, paint([(box2(0, 0, 0.97, 0.97, 0.5), (0.16, 0.16, 0.2, 1)),
                                                   (box2(0, 0, 0.86, 0.86, 0.39), white)], ROUNDED_SIZE))
    # The selection frame of a shop icon: the outline of a rounded panel, nine-sliced like one.
    write_png("ui/frame.png", ROUNDED_SIZE, paint([(subtract(box2(0, 0, 0.97, 0.97, 0.5), box2(0, 0, 0.8, 0.8, 0.36)),
                                                    white)], ROUNDED_SIZE))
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
    # The window's icon: a flyer tossed up past a cloud over a seesaw, on the sky.
    write_png("ui/icon.png", 64, paint([
        (box2(0, 0, 0.98, 0.98, 0.35), (0.35, 0.68, 0.98, 1)),
        (union(circle(-0.35, 0.05, 0.28), circle(0.0, 0.12, 0.34), circle(0.35, 0.02, 0.26),
               box2(0, -0.08, 0.6, 0.14, 0.1)), (1, 1, 1, 1)),
        (circle(0.32, 0.6, 0.2), (1.0, 0.45, 0.2, 1)),
        (box2(0, -0.62, 0.7, 0.07, 0.04), (0.55, 0.3, 0.12, 1)), (rhombus(0, -0.78, 0.16, 0.16), (0.3, 0.3, 0.35, 1))]))
    write_png("ui/hand.png", 96, paint([
        (union(box2(0.05, -0.35, 0.42, 0.45, 0.2), box2(-0.08, 0.3, 0.12, 0.55, 0.12)), (1, 1, 1, 1)),
        (circle(-0.08, 0.78, 0.1), (1, 0.85, 0.75, 1))]))
