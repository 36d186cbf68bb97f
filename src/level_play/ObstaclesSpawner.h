// ObstaclesSpawner: columns of obstacles above the spawner at random intervals while the flyer has control.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// The obstacle spawner (scene singleton).
class ObstaclesSpawner : public Component {
  SKY_COMPONENT(ObstaclesSpawner)

 public:
  static inline Ref<ObstaclesSpawner> instance;

  float minSpawnDelay = 0;
  float maxSpawnDelay = 0;
  float playerYOffset = 0;
  int maxCluster = 8;
  std::vector<Ref<SceneObject>> randomObstacleToSpawn;
  Ref<Transform> obstcaleParent;
  bool canSpawn = false;

  /// Waits a random delay, spawns one cluster when allowed, and goes again.
  Sequence startSpawning();
  /// Hides every spawned obstacle at once by deactivating their parent.
  void disableAllObstcales();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onFirstFrame() override;
};

}  // namespace sky
