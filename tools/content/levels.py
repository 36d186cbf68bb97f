"""The levels table: one entry per level, and the materials only the levels use."""
from .materials import mat, sky
from .scenery import badlands, beach, canyon, dunes, forest, glacier, lagoon, meadow, orchard, snow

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



def variant(base, **changes):
    """A layout built on an earlier one: its own name, look and obstacles."""
    lv = dict(base)
    lv.update(changes)
    return lv


# Eight more layouts after the first four: other islands, scenery, obstacles and skies low and high, so
# the world keeps changing over the first dozen level plays.
M, B, C, S = LEVELS
LEVELS += [
    variant(M, name="Level5", sky="sky_dusk", highSky="sky_dusk_high", fog=(0.98, 0.72, 0.55), highFog=(0.55, 0.3, 0.5),
            ambient=(0.62, 0.5, 0.48), sun=(1, 0.75, 0.55), sunRot=(15, 60, 0), skyAt=90, water="water_dusk",
            ground="grass_dry", hill="hill_autumn", foliage="leaf_autumn", island=(24, 16), mirror=True,
            highCloud=(1, 0.8, 0.7, 0.8), trail=(1, 0.8, 0.5), flySpeed=13,
            mix=["Birds", "Birds", "Balloons", "Rock", "BigRock"], cluster=3, scenery=orchard),
    variant(C, name="Level6", sky="sky_dunes", highSky="sky_dunes_high", fog=(0.98, 0.9, 0.7), highFog=(0.8, 0.55, 0.35),
            ambient=(0.66, 0.6, 0.5), sun=(1, 0.95, 0.8), sunRot=(60, -30, 0), skyAt=120, water="water_turquoise",
            ground="sand", hill="hill_dune", island=(26, 15), islets=[(-20, 25, 5), (22, 30, 4)],
            highCloud=(1, 0.95, 0.85, 0.7), trail=(1, 0.9, 0.6), flySpeed=15,
            mix=["Cloudlet", "Rock", "Rock", "Meteor"], cluster=3, scenery=dunes),
    variant(B, name="Level7", sky="sky_lagoon", highSky="sky_night", fog=(0.7, 0.9, 0.95), highFog=(0.1, 0.12, 0.3),
            ambient=(0.55, 0.62, 0.66), sun=(0.95, 1, 0.95), sunRot=(45, 10, 0), skyAt=140, water="water_lagoon",
            island=(17, 12), islets=[(-16, 20, 4), (14, 16, 3), (4, 34, 6)], mirror=True, treeScale=1.2,
            highCloud=(0.8, 0.85, 1, 0.6), trail=(0.6, 1, 0.9), flySpeed=15,
            mix=["Balloons", "Birds", "Rock", "BigRock", "Cloudlet"], cluster=4, scenery=lagoon),
    variant(S, name="Level8", sky="sky_forest", highSky="sky_aurora", fog=(0.75, 0.85, 0.8), highFog=(0.1, 0.35, 0.3),
            ambient=(0.5, 0.58, 0.55), sun=(0.9, 1, 0.9), sunRot=(30, 40, 0), skyAt=170, water="water_blue",
            ground="grass", hill="hill_green", foliage="pine", peaks=False, treeScale=1.3,
            highCloud=(0.7, 1, 0.85, 0.6), trail=(0.5, 1, 0.7), flySpeed=17,
            mix=["Birds", "Cloudlet", "Rock", "Rock", "BigRock"], cluster=4, scenery=forest),
    variant(C, name="Level9", sky="sky_storm", highSky="sky_storm_high", fog=(0.6, 0.6, 0.65), highFog=(0.25, 0.25, 0.35),
            ambient=(0.5, 0.5, 0.55), sun=(0.85, 0.85, 0.95), sunRot=(55, 10, 0), skyAt=180, water="water_storm",
            ground="red_sand", hill="mesa", island=(22, 13), mirror=True,
            highCloud=(0.7, 0.7, 0.75, 0.8), trail=(0.9, 0.9, 1), flySpeed=17,
            mix=["Cloudlet", "Cloudlet", "Rock", "BigRock", "Meteor"], cluster=5, scenery=badlands),
    variant(M, name="Level10", sky="sky_spring", highSky="sky_meadow_high", fog=(0.85, 0.95, 0.9), highFog=(0.4, 0.7, 0.9),
            ambient=(0.6, 0.62, 0.6), sun=(1, 1, 0.9), sunRot=(65, -50, 0), skyAt=200, water="water_turquoise",
            ground="grass", foliage="leaf_blossom", hill="hill_green", island=(18, 18), treeEvery=2, treeScale=1.4,
            islets=[(-18, 18, 3), (19, 22, 5)], highCloud=(1, 1, 1, 0.7), trail=(1, 0.7, 0.9), flySpeed=17,
            mix=["Balloons", "Balloons", "Birds", "Rock", "BigRock", "Meteor"], cluster=5, scenery=meadow),
    variant(S, name="Level11", sky="sky_glacier", highSky="sky_space", fog=(0.8, 0.9, 1.0), highFog=(0.05, 0.05, 0.2),
            ambient=(0.62, 0.66, 0.75), sun=(0.9, 0.95, 1), sunRot=(25, 70, 0), skyAt=220, water="water_ice",
            ground="ice", hill="hill_snow", island=(24, 13), highCloud=(0.8, 0.9, 1, 0.6), trail=(0.6, 0.8, 1),
            flySpeed=19, mix=["Cloudlet", "Rock", "BigRock", "Meteor", "Meteor"], cluster=5, scenery=glacier),
    variant(B, name="Level12", sky="sky_sunset", highSky="sky_sunset_high", fog=(0.98, 0.6, 0.5), highFog=(0.35, 0.15, 0.4),
            ambient=(0.62, 0.5, 0.5), sun=(1, 0.65, 0.45), sunRot=(8, -70, 0), skyAt=240, water="water_dusk",
            ground="sand", hill="hill_beach", island=(20, 17), islets=[(12, 28, 4)], treeEvery=2, treeScale=1.5,
            highCloud=(1, 0.7, 0.6, 0.8), trail=(1, 0.6, 0.4), flySpeed=19,
            mix=["Birds", "Balloons", "Rock", "BigRock", "Meteor", "Meteor"], cluster=6, scenery=beach),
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
    sky("sky_dusk", (0.35, 0.3, 0.65), (0.98, 0.72, 0.55), (0.98, 0.8, 0.6))
    sky("sky_dusk_high", (0.12, 0.08, 0.3), (0.55, 0.3, 0.5), (0.7, 0.4, 0.5))
    sky("sky_dunes", (0.4, 0.65, 0.95), (0.98, 0.9, 0.7), (1.0, 0.93, 0.78))
    sky("sky_dunes_high", (0.3, 0.35, 0.7), (0.8, 0.55, 0.35), (0.9, 0.65, 0.45))
    sky("sky_lagoon", (0.2, 0.6, 0.95), (0.7, 0.9, 0.95), (0.8, 0.95, 0.98))
    sky("sky_night", (0.02, 0.03, 0.12), (0.1, 0.12, 0.3), (0.15, 0.18, 0.35))
    sky("sky_forest", (0.35, 0.6, 0.8), (0.75, 0.85, 0.8), (0.82, 0.9, 0.85))
    sky("sky_aurora", (0.05, 0.15, 0.2), (0.1, 0.35, 0.3), (0.2, 0.5, 0.4))
    sky("sky_storm", (0.3, 0.32, 0.4), (0.6, 0.6, 0.65), (0.7, 0.7, 0.72))
    sky("sky_storm_high", (0.1, 0.1, 0.18), (0.25, 0.25, 0.35), (0.35, 0.35, 0.45))
    sky("sky_spring", (0.45, 0.75, 0.98), (0.85, 0.95, 0.9), (0.9, 0.97, 0.95))
    sky("sky_glacier", (0.55, 0.75, 0.98), (0.8, 0.9, 1.0), (0.9, 0.95, 1.0))
    sky("sky_sunset", (0.45, 0.25, 0.55), (0.98, 0.6, 0.5), (1.0, 0.75, 0.5))
    sky("sky_sunset_high", (0.12, 0.05, 0.25), (0.35, 0.15, 0.4), (0.5, 0.25, 0.45))
    mat("water_lagoon", (0.3, 0.85, 0.85))
    mat("water_storm", (0.35, 0.4, 0.5))
    mat("grass_dry", (0.7, 0.72, 0.35))
    mat("ice", (0.85, 0.93, 1.0))
    mat("hill_autumn", (0.7, 0.5, 0.25))
    mat("hill_dune", (0.95, 0.8, 0.55))
    mat("leaf_autumn", (0.9, 0.45, 0.15))
    mat("leaf_blossom", (1.0, 0.7, 0.85))
