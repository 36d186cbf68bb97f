"""Loader scene: the persistent common object with the loader, the level counters and the HUD."""
from .scene import Scene, asset, comp, ref
from .ui_kit import HUD_BACK, image, text


def loader_scene(total_levels):
    sc = Scene("Loader")
    sc.add("audio", "AudioManager", comps=[comp("AudioSource", playOnEnable=False, volume=0.9),
                                           comp("AudioManager", fxSource=ref("audio", "AudioSource"))])
    # The music lives with the shared effects source, so it plays on across level plays.
    sc.add("music", "Music", parent="audio", comps=[comp("AudioSource", clip=asset("sounds/music.wav"), volume=0.35,
                                                         loop=True, playOnEnable=True)])
    sc.add("common", "Common", comps=[
        comp("LevelLoader", loadingScreen=ref("loading"), loadingText=ref("loadingText", "Text"), levelIndex=1, totalLevels=total_levels, isDebug=False),
        comp("LevelingSystem", CurrentLevelText=ref("curLevelText", "Text"), nextLevelText=ref("nextLevelText", "Text"),
             totalLevel=total_levels - 1),
        comp("CoreLoopUi", startingPanel=ref("loading"), commonLevel=ref("common"), WinPanel=ref("winPanel"),
             deathPanel=ref("deathPanel"), hudCanvas=ref("hud"))])
    sc.canvas("hud", sort=5, parent="common")
    # Level badges: the level being played and the next one, joined by a bar.
    sc.ui("levelBar", "hud", amin=(0.5, 1), pivot=(0.5, 1), size=(340, 80), pos=(0, -48),
          comps=[image(HUD_BACK, "rounded")])
    sc.ui("levelBarFill", "levelBar", amin=(0.5, 0.5), size=(200, 16), comps=[image((1, 1, 1, 0.85))])
    for oid, x, col in (("cur", -130, (1.0, 0.75, 0.15)), ("next", 130, (0.55, 0.6, 0.7))):
        sc.ui(oid + "Badge", "levelBar", amin=(0.5, 0.5), size=(100, 100), pos=(x, 0), comps=[image(col, "round")])
        sc.ui(oid + "LevelText", oid + "Badge", amin=(0, 0), amax=(1, 1), size=(0, 0),
              comps=[text("1" if oid == "cur" else "2", 54)])
    sc.ui("levelCaption", "hud", amin=(0.5, 1), pivot=(0.5, 1), size=(400, 44), pos=(0, -140),
          comps=[text("LEVEL", 30, (1, 1, 1, 0.95), outline=4)])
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
