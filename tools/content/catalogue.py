"""The upgrade catalogue and its categories as the shop shows them."""
import math

from .files import write_json


def shop_price(x):
    """Two significant figures (five-coin steps below 100), as a shop shows a price."""
    if x < 100:
        return max(5, int(round(x / 5.0)) * 5)
    step = 10 ** (int(math.floor(math.log10(x))) - 1)
    return int(round(x / step)) * step


def catalogue():
    # Level n uses record n (record 0 only for a level below 1). Strength value x 100 x power is the
    # height reached and the coins paid; a median tap is about 0.9 power. Prices follow what a player
    # earns at the stage where the rung is bought, so the pace of upgrades holds: tuned with
    # `skytoss economy`, a median player affords one every one to two level plays over the first fifty
    # and never goes more than three or four without one.
    power = 0.9
    # Strength: 14% higher a level up to level 20, each rung costing from one play's pay at level 1 up
    # to three plays' from level 11. Past level 20 it rises 1.7% a level at 6.5% dearer: upgrades come
    # slower, yet a player keeps gaining for hundreds of level plays and the highest throws stay near
    # two thousand metres.
    strength = [(0.8, 60)]
    value = 1.0
    price = 0.0
    for n in range(1, 61):
        price = price * 1.065 if n > 20 else min(3.0, 1.0 + 0.2 * (n - 1)) * 100 * value * power
        strength.append((round(value, 2), shop_price(price)))
        value *= 1.14 if n < 20 else 1.017
    # Offline earnings multiply 10 coins an hour: 18% more a level, at 17% dearer, so a night away pays
    # about a level play's reward for the most of the run.
    offline = [(0.5, 60)] + [(round(1.18 ** (m - 1), 2), shop_price(220 * 1.17 ** (m - 1))) for m in range(1, 31)]
    # The suit's value scales the flyer's steering (1 = the level's own drag speed), in even steps up to
    # twice as sharp.
    suit = [(1.0, 100)] + [(round(1.0 + (m - 1) / 15.0, 3), shop_price(300 * 1.2 ** (m - 1))) for m in range(1, 17)]

    def ladder(rows):
        return [{"value": v, "price": p} for v, p in rows]

    write_json("catalogue/upgrades.json", {"type": "UpgradeConfigScriptableObject", "fields": {"upgradeConfigData": [
        {"name": "Strength", "description": "Throw higher, earn more", "currentLevel": 1, "levels": ladder(strength)},
        {"name": "Offline Earnings", "description": "Coins while you are away", "currentLevel": 1,
         "levels": ladder(offline)},
        {"name": "Flight Suit", "description": "Steer sharper through the rocks", "currentLevel": 1, "levels": ladder(suit)},
    ]}})


CATEGORY_ICONS = ["icon_strength", "icon_offline", "icon_suit"]
# Dark enough for white text (contrast 3:1 or more); the panel's dark rim sets it off every level's ground.
CATEGORY_COLOURS = [(0.9, 0.42, 0.14, 1), (0.2, 0.52, 0.9, 1), (0.55, 0.36, 0.9, 1)]
