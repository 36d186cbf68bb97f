// Every key the game keeps in the settings store, in one place.
#pragma once

namespace skytoss::PersistedKeys {

/// Integer, 1 once the first-run seeding has run.
inline constexpr const char* start = "start";
/// Integer, the level number being played (from 1).
inline constexpr const char* currentLevel = "CURRENTLEVEL";
/// Integer, the level number after it (from 2).
inline constexpr const char* nextLevel = "NEXTLEVEL";
/// Integer, the scene-list index of the level scene to load (from 1, wraps).
inline constexpr const char* sceneIndex = "SCENEX";
/// Integer, diamonds kept from rewards above the flying maximum.
inline constexpr const char* diamonds = "DIAMONDS";
/// Integers seeded on first run and read by nothing.
inline constexpr const char* color = "COLOR";
inline constexpr const char* sound = "SOUND";
inline constexpr const char* vibration = "VIBRATION";
inline constexpr const char* best = "BEST";
/// Integer, the coin total.
inline constexpr const char* totalCoins = "TOTAL_COINS";
/// Integer, the gem total.
inline constexpr const char* totalGems = "TOTAL_GEMS";
/// Integer per upgrade category: this prefix directly followed by the category name.
inline constexpr const char* upgradeLevelPrefix = "UPGRADE_LEVEL_";
/// String, the signed 64-bit timestamp of the last save while playing, in decimal.
inline constexpr const char* lastActiveTime = "LAST_ACTIVE_TIME";
/// Float, the best distance reached.
inline constexpr const char* bestDistance = "BEST_DISTANCE";

}  // namespace skytoss::PersistedKeys
