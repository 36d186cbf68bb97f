// StateDigest: a fingerprint of a host's game state after each frame, cheap enough to take every frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/replay/ReplayFile.h"

namespace sky {

class Host;
class SceneObject;

/// Folds every transform write into a running hash while attached, and reads the generator, the
/// settings store's write history and the clock at frame ends. The frame digest has four 16-bit lanes
/// (transforms, random numbers, settings, clock and object count), so a difference says where it is.
class StateDigest : public TransformWatcher {
 public:
  /// Starts watching `host`'s transforms; objects made before now are left out.
  explicit StateDigest(Host& host);
  ~StateDigest() override;
  StateDigest(const StateDigest&) = delete;
  StateDigest& operator=(const StateDigest&) = delete;

  void transformWritten(const Transform& t) override;
  /// The digest of the state now.
  uint64_t frameDigest() const;
  /// A fingerprint of each live object (placement, activity, body motion), in creation order.
  ReplayCheckpoint checkpoint() const;
  /// Paths of the live objects, in the order of checkpoint().
  std::vector<std::string> objectPaths() const;
  /// Which lanes differ between two digests, in words ("transforms, random numbers").
  static std::string differingLanes(uint64_t recorded, uint64_t actual);

 private:
  std::vector<SceneObject*> watchedObjects() const;
  uint64_t relativeSerial(const SceneObject& o) const;
  Host& host_;
  uint64_t firstSerial_;
  uint64_t transforms_ = 0;
};

}  // namespace sky
