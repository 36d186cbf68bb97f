// LevelingSystem: the level counters, their texts, the first-run seeding of the player record.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Level counters (scene singleton). Seeds the record on the very first run, before it registers.
class LevelingSystem : public sky::Component {
  SKY_COMPONENT(LevelingSystem)

 public:
  static inline sky::Ref<LevelingSystem> instance;

  sky::Ref<sky::Text> CurrentLevelText;
  sky::Ref<sky::Text> nextLevelText;
  /// Authored but unread; the wrap-around uses LevelLoader::totalLevels.
  int totalLevel = 0;

  /// Advances "CURRENTLEVEL", "NEXTLEVEL" and "SCENEX", wrapping the scene index back to 1.
  void UpdatePlayerPRefs();
  /// Writes the first-run values of the player record.
  void OneTimeInitializier();

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
