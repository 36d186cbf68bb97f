// DistanceManager: keeps the best distance in the settings store.
#pragma once
#include "platform/core/Component.h"
#include "progression/PersistedKeys.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Scene singleton for games scored by distance; comparing with the old best is the caller's business.
class DistanceManager : public sky::Component {
  SKY_COMPONENT(DistanceManager)

 public:
  static inline sky::Ref<DistanceManager> instance;
  static constexpr const char* bestDistancePrefsKey = PersistedKeys::bestDistance;

  /// Read from the store when created; 0 on a fresh install.
  float bestDistance = 0;

  /// Kept for callers that set up a distance display; it does nothing.
  void InitUI(int maxDistance, int best);
  /// Records `distance` as the best, stored at once.
  void SetBestDistance(float distance);

  void onCreated() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
