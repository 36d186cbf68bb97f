/*
 * Spawns clusters of random obstacles above this object. One endless sequence, started on the
 * first frame, waits a random time, checks whether spawning is allowed and then stacks copies
 * upward. All copies go under one parent, through which they can be hidden together.
 */
#include "level_play/ObstaclesSpawner.h"

#include "level_play/SlimCharacter.h"
#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"

namespace skytoss {

using namespace sky;

void ObstaclesSpawner::onFirstFrame() { startSequence(startSpawning()); }

// Leaves canSpawn as it is, so the spawn loop is not told to stop; later copies still go under
// this same parent.
void ObstaclesSpawner::disableAllObstcales() { obstcaleParent->object().setActive(false); }

Sequence ObstaclesSpawner::startSpawning() {
  // One cycle after another, for as long as the object is active.
  for (;;) {
    co_await wait(Random::range(minSpawnDelay, maxSpawnDelay));
    // The upper bound is exclusive for integers, hence the + 1: a maxCluster of 8 gives 1 to 8
    // obstacles.
    const int n = Random::range(1, maxCluster + 1);
    // Checked after the wait, so a switch flipped during the delay counts. A refused cycle spawns
    // nothing and simply waits again.
    if (canSpawn && SlimCharacter::instance->canControl && n > 0) {
      for (int k = 0; k < n; ++k) {
        // Picked anew for each obstacle, so one cluster can mix templates.
        const int pick = Random::range(0, static_cast<int>(randomObstacleToSpawn.size()));
        SceneObject& copy = copyOf(*checkedAt(randomObstacleToSpawn, pick, *this, "randomObstacleToSpawn"));
        const Vector3 s = transform().position();
        // A faster climb meets them as many seconds ahead, spaced as far apart in time.
        const float pace = SlimCharacter::instance->pace();
        // With playerYOffset 60 and pace 1.5, the third obstacle (k = 2) sits (60 + 40) * 1.5 =
        // 150 above the spawner.
        copy.transform().setPosition(
            Vector3(s.x, s.y + (playerYOffset + 20.0f * static_cast<float>(k)) * pace, s.z - 1.5f));
        // Needed for disableAllObstcales, which reaches the obstacles only through this parent.
        copy.transform().setParent(obstcaleParent.get(), true);
      }
    }
  }
}

void ObstaclesSpawner::registerType(TypeRegistry& r) {
  r.component<ObstaclesSpawner>()
      .field("minSpawnDelay", &ObstaclesSpawner::minSpawnDelay)
      .hint("Shortest wait in seconds between two cluster attempts.")
      .field("maxSpawnDelay", &ObstaclesSpawner::maxSpawnDelay)
      .hint("Longest wait in seconds between two cluster attempts.")
      .field("playerYOffset", &ObstaclesSpawner::playerYOffset)
      .hint("Height of a cluster's first obstacle above the spawner; the next ones go 20 higher each.")
      .field("maxCluster", &ObstaclesSpawner::maxCluster)
      .range(1, 50)
      .hint("Largest number of obstacles in one cluster (each cluster has 1 to this many).")
      .field("randomObstacleToSpawn", &ObstaclesSpawner::randomObstacleToSpawn)
      .hint("Obstacle templates picked from at random.")
      .field("obstcaleParent", &ObstaclesSpawner::obstcaleParent)
      .hint("Parent of every spawned obstacle.")
      .field("canSpawn", &ObstaclesSpawner::canSpawn)
      .hint("Master switch: no clusters are spawned while it is off.")
      .method("disableAllObstcales", &ObstaclesSpawner::disableAllObstcales);
}

}  // namespace skytoss
