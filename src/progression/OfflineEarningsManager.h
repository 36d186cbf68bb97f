// OfflineEarningsManager: saves a timestamp while the game runs and pays coins for the time away.
#pragma once
#include "platform/core/Component.h"
#include "progression/PersistedKeys.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Offline earnings (scene singleton).
class OfflineEarningsManager : public sky::Component {
  SKY_COMPONENT(OfflineEarningsManager)

 public:
  static inline sky::Ref<OfflineEarningsManager> instance;
  static constexpr const char* timePrefsKey = PersistedKeys::lastActiveTime;

  float minRequiredSecondsToGiveReward = 60;
  float coinsPerHour = 10;
  bool firstCheckCompleted = false;

  /// Stores now under "LAST_ACTIVE_TIME".
  void SaveTime();
  /// Begins the check sequence.
  void CheckForEarnings();
  /// Two ends of frames later, pays for the time since the stored stamp when it passes the minimum.
  sky::Sequence _CheckForEarnings();

  void onCreated() override;
  void onFirstFrame() override;
  void onFocusChanged(bool focused) override;
  void onApplicationPaused(bool paused) override;
  void onQuitting() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
