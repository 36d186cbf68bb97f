// ObstaclesSpawner: columns of obstacles above the spawner at random intervals while the flyer has control.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The obstacle spawner (scene singleton).
class ObstaclesSpawner : public sky::Component {
  SKY_COMPONENT(ObstaclesSpawner)

 public:
  static inline sky::Ref<ObstaclesSpawner> instance;

  float minSpawnDelay = 0;
  float maxSpawnDelay = 0;
  float playerYOffset = 0;
  int maxCluster = 8;
  std::vector<sky::Ref<sky::SceneObject>> randomObstacleToSpawn;
  sky::Ref<sky::Transform> obstcaleParent;
  bool canSpawn = false;

  /// Waits a random delay, spawns one cluster when allowed, and goes again.
  sky::Sequence startSpawning();
  /// Hides every spawned obstacle at once by deactivating their parent.
  void disableAllObstcales();

  void onCreated() override { instance = this; }
  void onFirstFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
