"""A level's user interface: tap feedback and tutorial, the HUD, the shop panel and the reward card."""
from .catalogue import CATEGORY_COLOURS, CATEGORY_ICONS
from .scene import asset, binding, comp, ref
from .ui_kit import BUTTON_GREEN, HUD_BACK, image, text


def feedback_ui(sc):
    sc.canvas("levelCanvas", sort=0)
    # Power read-out under the gauge and the pop-up praise for a stop near the centre. Placed from the
    # screen's middle, as the gauge's height on screen follows the middle whatever the phone's shape;
    # named, so in the sky it does not read as a height. Outlined: read over every level's sky.
    sc.ui("powerText", "levelCanvas", amin=(0.5, 0.5), size=(640, 110), pos=(0, 365), comps=[])
    sc.ui("powerCaption", "powerText", amin=(0, 0), amax=(0.5, 1), size=(-16, 0), pos=(-8, 0), active=False,
          comps=[text("POWER", 56, (1, 1, 1), "mr", outline=5)])
    sc.ui("powerTextLabel", "powerText", amin=(0.5, 0), amax=(1, 1), size=(-16, 0), pos=(8, 0),
          comps=[text("", 96, (1, 1, 1), "ml", outline=6)])
    sc.ui("feedback", "levelCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0))
    sc.ui("correctText", "feedback", amin=(0.5, 0.5), size=(900, 170), pos=(0, 190), active=False,
          comps=[image((0.2, 0.75, 0.3, 0.9), "rounded")])
    sc.ui("correctLabel", "correctText", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("PERFECT!", 110)])
    sc.ui("wrongText", "feedback", amin=(0.5, 0.5), size=(700, 150), pos=(0, 190), active=False,
          comps=[image((0.85, 0.3, 0.25, 0.9), "rounded")])
    sc.ui("wrongLabel", "wrongText", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("TOO EARLY!", 90)])
    sc.add("feedbackSystem", "GameplayUiFeedback", comps=[
        comp("GameplayUiFeedback", correctText=ref("correctText"), wrongText=ref("wrongText"))])
    # Tutorial, hidden by the first accepted tap.
    # Left of the strong character, whose bounce reaches up beside it, and below the gauge: both stand
    # at the same canvas offsets from the centre on every screen, as the camera keeps its width.
    sc.ui("tutorial", "levelCanvas", amin=(0.5, 0.5), size=(620, 240), pos=(-190, 270))
    sc.ui("tutorialBack", "tutorial", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[image((0, 0, 0, 0.35), "rounded")])
    sc.ui("tutorialText", "tutorial", amin=(0, 0), amax=(1, 1), size=(-190, -40), pos=(90, 0),
          comps=[text("TAP when the\nneedle is in\nthe GREEN!", 52, (1, 1, 1), "mc")])
    sc.ui("tutorialHand", "tutorial", amin=(0, 0.5), size=(150, 150), pos=(110, -10),
          comps=[image((1, 1, 1), "hand"), comp("TweenList", tweens=[
              {"id": "Tap", "kind": 5, "value": [-0.15, -0.15, 0], "duration": 0.6, "loops": -1, "vibrato": 2}])])
    sc.add("startTheGame", "StartTheGame", comps=[comp("StartTheGame", startingPanel=ref("tutorial"))])


def top_hud(sc):
    # Coins at the top; flying coins head for the coin icon. The gem counter is kept for the diamond
    # payout to write to but not shown: nothing in these levels pays diamonds, so it would read 0 forever.
    sc.ui("coinPill", "levelCanvas", amin=(1, 1), pivot=(1, 1), size=(270, 96), pos=(-30, -44),
          comps=[image(HUD_BACK, "rounded")])
    sc.ui("coinIcon", "coinPill", amin=(0, 0.5), size=(96, 96), pos=(40, 0), comps=[image((1, 1, 1), "coin")])
    sc.ui("coinText", "coinPill", amin=(0, 0), amax=(1, 1), size=(-110, 0), pos=(45, 0),
          comps=[text("$0", 54, (1, 1, 1), "mc")])
    sc.ui("diamondPill", "levelCanvas", amin=(0, 1), pivot=(0, 1), size=(210, 96), pos=(30, -44), active=False,
          comps=[image(HUD_BACK, "rounded")])
    sc.ui("diamondIcon", "diamondPill", amin=(0, 0.5), size=(80, 80), pos=(45, 0), comps=[image((1, 1, 1), "diamond")])
    sc.ui("diamondTotal", "diamondPill", amin=(0, 0), amax=(1, 1), size=(-90, 0), pos=(40, 0),
          comps=[text("0", 54, (1, 1, 1), "mc")])
    # What time away paid, shown for a moment when the game comes back, in the band between the gauge
    # and the top of the strong character's bounce (the tutorial steps aside meanwhile): under the top
    # bar it would cover the gauge on a 9:16 screen.
    sc.ui("returnPanel", "levelCanvas", amin=(0.5, 0.5), size=(900, 90), pos=(0, 340), active=False,
          comps=[image((0, 0, 0, 0.45), "rounded")])
    sc.ui("returnLine", "returnPanel", amin=(0, 0), amax=(1, 1), size=(-30, 0), comps=[text("", 46, (1.0, 0.87, 0.3))])


def save_notice_ui(sc):
    # When progress will not be saved: a marker in the free top-left corner for as long as saves fail,
    # and once a start a card that says why. The card dims the screen, and the dimmer takes the tap
    # that dismisses it, so that tap never stops the gauge; it stands between the shop's top and the
    # tutorial, below the gauge, on the shortest play area (9:16) too.
    sc.ui("savesMarker", "levelCanvas", amin=(0, 1), pivot=(0, 1), size=(270, 96), pos=(30, -44), active=False,
          comps=[image(HUD_BACK, "rounded")])
    sc.ui("savesMarkerLabel", "savesMarker", amin=(0, 0), amax=(1, 1), size=(-24, 0),
          comps=[text("NOT SAVED", 40, (1.0, 0.62, 0.3))])
    sc.canvas("noticeCanvas", sort=2)
    sc.ui("saveNotice", "noticeCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0), active=False, comps=[
        image((0, 0, 0, 0.35), pointer=True),
        comp("Button", onClick=binding("saveNoticeSystem", "SaveNotice", "dismiss"))])
    sc.ui("saveNoticeCard", "saveNotice", amin=(0.5, 0.5), size=(860, 400), pos=(0, -80),
          comps=[image((1, 1, 1, 0.96), "rounded", pointer=True)])
    sc.ui("saveNoticeTitle", "saveNoticeCard", amin=(0.5, 1), pivot=(0.5, 1), size=(800, 80), pos=(0, -30),
          comps=[text("NOT SAVED", 64, (0.8, 0.3, 0.2))])
    sc.ui("saveNoticeLine", "saveNoticeCard", amin=(0.5, 0.5), size=(780, 150), pos=(0, 0),
          comps=[text("", 46, (0.2, 0.25, 0.4), wrap=True)])
    sc.ui("saveNoticeHint", "saveNoticeCard", amin=(0.5, 0), pivot=(0.5, 0), size=(800, 60), pos=(0, 30),
          comps=[text("Tap to go on", 40, (0.4, 0.42, 0.5))])
    sc.add("saveNoticeSystem", "SaveNotice", comps=[comp(
        "SaveNotice", panel=ref("saveNotice"), panelText=ref("saveNoticeLine", "Text"), marker=ref("savesMarker"))])


def shop_ui(sc):
    # Bottom panel: category icons, the selected category's texts and price, the buy button.
    sc.ui("bottomPanel", "levelCanvas", amin=(0, 0), amax=(1, 0), pivot=(0.5, 0), size=(-40, 640), pos=(0, 20),
          comps=[image(CATEGORY_COLOURS[0], "panel", pointer=True)])
    for i, icon in enumerate(CATEGORY_ICONS):
        x = (i - 1) * 250
        sc.ui("icon%d" % i, "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(210, 210), pos=(x, -30),
              comps=[image((1, 1, 1, 0.95), "rounded"), comp("Button", onClick=binding(
                  "uiController", "UIController", "OnUpgradeCategoryIconClicked", i),
                  clickSound=asset("sounds/shop_tap.wav"), clickVolume=0.6)])
        sc.ui("icon%dArt" % i, "icon%d" % i, amin=(0.5, 0.5), size=(150, 150), comps=[image((1, 1, 1), icon)])
        # "Block": the selection frame, shown only on the selected icon. The tap sound is the button's own,
        # so the selection the shop makes as a level starts plays nothing.
        sc.ui("icon%dBlock" % i, "icon%d" % i, amin=(0, 0), amax=(1, 1), size=(26, 26), name="Block",
              comps=[image((1, 1, 1), "frame")])
    sc.ui("upgradeTitle", "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(940, 80), pos=(0, -262),
          comps=[text("Strength (1)", 62, (1, 1, 1))])
    sc.ui("upgradeDescription", "bottomPanel", amin=(0.5, 1), pivot=(0.5, 1), size=(940, 60), pos=(0, -340),
          comps=[text("", 40, (1, 1, 1, 0.92))])
    sc.ui("buyButton", "bottomPanel", amin=(0.5, 0), pivot=(0.5, 0), size=(560, 150), pos=(0, 40), comps=[
        image(BUTTON_GREEN, "rounded", pointer=True),
        comp("Button", normalColor=[1, 1, 1, 1], disabledColor=[0.55, 0.55, 0.55, 0.8],
             onClick=binding("uiController", "UIController", "OnUpgradeWithCoinsClicked"),
             clickSound=asset("sounds/buy.wav"), clickVolume=0.7)])
    sc.ui("buyCaption", "buyButton", amin=(0, 0.5), amax=(1, 1), size=(0, 0), pos=(0, -12),
          comps=[text("UPGRADE", 44, (1, 1, 1, 0.9))])
    sc.ui("buyCoin", "buyButton", amin=(0.5, 0.3), size=(56, 56), pos=(-105, 4), comps=[image((1, 1, 1), "coin")])
    sc.ui("upgradePrice", "buyButton", amin=(0.5, 0.3), size=(300, 70), pos=(80, 4),
          comps=[text("$0", 56, (1, 1, 1), "ml")])
    # Whether play data goes to the studio: the player's to decide, beside the buy button and clear of it.
    sc.ui("shareSwitch", "bottomPanel", amin=(0, 0), pivot=(0, 0), size=(196, 130), pos=(24, 50), active=False,
          comps=[image(HUD_BACK, "rounded", pointer=True), comp(
              "Button", onClick=binding("shareSwitchSystem", "TelemetrySwitch", "toggle"),
              clickSound=asset("sounds/shop_tap.wav"), clickVolume=0.6)])
    sc.ui("shareCaption", "shareSwitch", amin=(0, 0.5), amax=(1, 1), size=(-16, 0), pos=(0, -8),
          comps=[text("SHARE DATA", 27, (1, 1, 1, 0.9))])
    sc.ui("shareState", "shareSwitch", amin=(0, 0), amax=(1, 0.5), size=(-16, 0), pos=(0, 8),
          comps=[text("ON", 46, (1, 1, 1))])
    sc.add("shareSwitchSystem", "TelemetrySwitch", comps=[comp(
        "TelemetrySwitch", control=ref("shareSwitch"), stateText=ref("shareState", "Text"))])


def reward_ui(sc):
    sc.canvas("rewardCanvas", sort=3)
    sc.ui("rewardPanel", "rewardCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0), active=False,
          comps=[image((0, 0, 0, 0.35), pointer=True)])
    sc.ui("rewardCard", "rewardPanel", amin=(0.5, 0.5), size=(860, 760), pos=(0, -90),
          comps=[image((1, 1, 1, 0.96), "rounded", pointer=True)])
    sc.ui("rewardTitle", "rewardCard", amin=(0.5, 1), pivot=(0.5, 1), size=(800, 110), pos=(0, -50),
          comps=[text("YOU EARNED", 80, (0.2, 0.25, 0.4))])
    sc.ui("rewardCoin", "rewardCard", amin=(0.5, 0.5), size=(150, 150), pos=(-210, 70), comps=[image((1, 1, 1), "coin")])
    sc.ui("earnedMoney", "rewardCard", amin=(0.5, 0.5), size=(460, 160), pos=(90, 70),
          comps=[text("$0", 120, (0.95, 0.6, 0.05), "ml")])
    # The clean-flight bonus, or that a rock took it.
    sc.ui("bonusLine", "rewardCard", amin=(0.5, 0.5), size=(800, 64), pos=(0, -40),
          comps=[text("", 46, (0.2, 0.6, 0.3))])
    # Diamond counter of the level (written only when diamonds are counted).
    sc.ui("diamondPanel", "rewardCard", amin=(0.5, 0.5), size=(400, 70), pos=(0, -115))
    sc.ui("diamondCollected", "diamondPanel", amin=(0, 0), amax=(1, 1), size=(0, 0),
          comps=[text("", 50, (0.2, 0.55, 0.95))])
    sc.ui("collectButton", "rewardCard", amin=(0.5, 0), pivot=(0.5, 0), size=(560, 160), pos=(0, 60), comps=[
        image(BUTTON_GREEN, "rounded", pointer=True),
        comp("Button", onClick=binding("moneyEarn", "MoneyEarnSystem", "collectTheMoney"))])
    sc.ui("collectLabel", "collectButton", amin=(0, 0), amax=(1, 1), size=(0, 0), comps=[text("COLLECT", 72)])
    # Flying sprites: copies fly to the HUD icons and vanish there.
    sc.ui("flyLayer", "rewardCanvas", amin=(0, 0), amax=(1, 1), size=(0, 0))
    sc.ui("flyingCoin", "flyLayer", amin=(0.5, 0.5), size=(80, 80), pos=(0, 80), active=False, comps=[
        image((1, 1, 1), "coin"), comp("CoinMovingUi", toTransform=ref("coinIcon"), speed=2600, delay=0.35, canMove=False),
        comp("AudioSource", clip=asset("sounds/coin.wav"), volume=0.12, playOnEnable=True)])
    sc.ui("flyingDiamond", "flyLayer", amin=(0.5, 0.5), size=(70, 70), pos=(0, 80), active=False, comps=[
        image((1, 1, 1), "diamond"), comp("CoinMovingUi", toTransform=ref("diamondIcon"), speed=2200, delay=0.5, canMove=False)])
    sc.add("moneyEarn", "MoneyEarnSystem", comps=[comp(
        "MoneyEarnSystem", objToDisable=ref("collectButton"), flyingMoney=ref("flyingCoin"), coinMin=-260, coinMax=260)])
    sc.add("diamondRewards", "DiamondRewardSystem", comps=[comp(
        "DiamondRewardSystem", flyingDiamond=ref("flyingDiamond"), panel=ref("diamondPanel"), nextButton=ref("collectButton"),
        diamondCollectedText=ref("diamondCollected", "Text"), totalDiamondsText=ref("diamondTotal", "Text"),
        coinMin=-200, coinMax=200)])
