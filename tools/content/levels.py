"""The levels table: one entry per level, and the materials only the levels use."""
from .materials import mat, sky
from .scenery import beach, canyon, meadow, snow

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
