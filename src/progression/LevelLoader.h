// LevelLoader: the loader scene's persistent loader, which loads the level scene named by "SCENEX".
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Persistent singleton: the first loader survives scene loads; a later one removes its own object.
class LevelLoader : public sky::Component {
  SKY_COMPONENT(LevelLoader)

 public:
  static inline sky::Ref<LevelLoader> instance;

  sky::Ref<sky::SceneObject> loadingScreen;
  /// Optional: the loading screen's line, which says so when a level scene cannot be loaded.
  sky::Ref<sky::Text> loadingText;
  /// Loaded instead of "SCENEX" when isDebug is on.
  int levelIndex = 0;
  /// The length of the scene list, loader scene included; bound of the scene-index wrap.
  int totalLevels = 0;
  bool isDebug = false;

  /// Waits 0.1 s, loads the level scene asynchronously, hides the loading screen, reports the start.
  /// A stored index outside the level scenes is brought into them; a level scene that fails to load
  /// is reported on the loading screen and the next one that loads is played instead.
  sky::Sequence LoadLevel();

  void onCreated() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
