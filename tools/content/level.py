"""Level scenes: one per entry of the levels table, built by the same functions."""
import math

from .catalogue import CATEGORY_COLOURS, CATEGORY_ICONS, CLEAN_FLIGHT_BONUS
from .launcher import FLYER_X, launcher, power_gauge
from .level_ui import feedback_ui, reward_ui, save_notice_ui, shop_ui, top_hud
from .scene import Scene, asset, comp, mesh_view, ref, tmpl
from .scenery import cloud
from .ui_kit import OUTLINE


# The levels are framed for a 9:16 portrait screen with a vertical field of view of 60 degrees; narrower
# phones keep that much width in view (MatchWidth widens the vertical field) so nothing is cut at the sides.
CAMERA_FOV = 60
SKY_SLAB = 5000  # height of the sky change's trigger
CAMERA_WIDTH_FOV = 2 * math.degrees(math.atan(math.tan(math.radians(CAMERA_FOV / 2)) * 9 / 16))


def match_width():
    return comp("MatchWidth", horizontalFoV=round(CAMERA_WIDTH_FOV, 3), is3DCamera=True)


def cameras(sc, lv):
    sc.add("camFatty", "LaunchCamera", pos=(0.0, 4.6, -13.5), rot=(11, 3, 0), comps=[
        comp("Camera", fieldOfView=CAMERA_FOV, nearClip=0.3, farClip=600, clear=0), match_width()])
    power_gauge(sc, "camFatty")
    # Flight camera: rides with the flyer (whose rotation is locked), a little below and behind.
    sc.add("camSkinny", "FlightCamera", parent="flyer", pos=(0, 1.5, -17), rot=(-10, 0, 0), active=False, comps=[
        comp("Camera", fieldOfView=CAMERA_FOV, nearClip=0.3, farClip=600, clear=0), match_width(),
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
        # Tall, from the change altitude up: a fast climb cannot step over it between two physics steps.
        comp("BoxCollider", trigger=True, centre=[0, SKY_SLAB / 2 - 1, 0], size=[80, SKY_SLAB, 40]),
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
        comp("WorldText", text="0m", color=[1, 1, 1, 1], characterSize=0.9, anchor=1, alwaysOnTop=True,
             outlineColor=OUTLINE, outlineWidth=0.045)])
    sc.add("heightArrow", parent="heightIndicator", pos=(-1.5, 0.45, 0), comps=[mesh_view("pyramid", "needle")],
           rot=(0, 45, 90), scale=(0.4, 0.5, 0.05))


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
    save_notice_ui(sc)
    sc.add("uiController", "UIController", comps=[comp(
        "UIController", icons=[ref("icon%d" % i) for i in range(len(CATEGORY_ICONS))], bottomPanel=ref("bottomPanel"),
        upgradeButton=ref("buyButton", "Button"), rewardPanel=ref("rewardPanel"),
        earnedMoneyText=ref("earnedMoney", "Text"), buyPanelImage=ref("bottomPanel", "Image"),
        itemBgColors=[list(c) for c in CATEGORY_COLOURS], coinAmountTxt=ref("coinText", "Text"),
        upgradeTitleTxt=ref("upgradeTitle", "Text"), upgradeDescriptionTxt=ref("upgradeDescription", "Text"),
        upgradePriceTxt=ref("upgradePrice", "Text"), bonusTxt=ref("bonusLine", "Text"),
        cleanFlightBonus=CLEAN_FLIGHT_BONUS)])
    sc.save("scenes/%s.json" % lv["name"])
