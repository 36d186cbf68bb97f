// LevelLoader: the loader scene's persistent loader, which loads the level scene named by "SCENEX".
#pragma once
#include "platform/core/Component.h"

namespace sky {

class TypeRegistry;

/// Persistent singleton: the first loader survives scene loads; a later one removes its own object.
class LevelLoader : public Component {
  SKY_COMPONENT(LevelLoader)

 public:
  static inline Ref<LevelLoader> instance;

  Ref<SceneObject> loadingScreen;
  /// Loaded instead of "SCENEX" when isDebug is on.
  int levelIndex = 0;
  /// The length of the scene list, loader scene included; bound of the scene-index wrap.
  int totalLevels = 0;
  bool isDebug = false;

  /// Waits 0.1 s, loads the level scene asynchronously, hides the loading screen, reports the start.
  Sequence LoadLevel();

  void onCreated() override;

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
