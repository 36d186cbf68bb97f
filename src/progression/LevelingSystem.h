// LevelingSystem: the level counters, their texts, the first-run seeding of the player record.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class Text;
class TypeRegistry;

/// Level counters (scene singleton). Seeds the record on the very first run, before it registers.
class LevelingSystem : public Component {
  SKY_COMPONENT(LevelingSystem)

 public:
  static inline Ref<LevelingSystem> instance;

  Ref<Text> CurrentLevelText;
  Ref<Text> nextLevelText;
  /// Authored but unread; the wrap-around uses LevelLoader::totalLevels.
  int totalLevel = 0;

  /// Advances "CURRENTLEVEL", "NEXTLEVEL" and "SCENEX", wrapping the scene index back to 1.
  void UpdatePlayerPRefs();
  /// Writes the first-run values of the player record.
  void OneTimeInitializier();

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
