// OfflineEarningsManager: saves a timestamp while the game runs and pays coins for the time away.
#pragma once
#include "platform/core/Component.h"
#include "progression/PersistedKeys.h"

namespace sky {
class Text;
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
  /// Optional: a line that says what the time away paid, shown for `returnTextSeconds`.
  sky::Ref<sky::Text> returnText;
  /// Optional: the panel that holds the line, shown and hidden in its place.
  sky::Ref<sky::SceneObject> returnPanel;
  float returnTextSeconds = 3.5f;
  /// Optional: a flying-coin template; a few copies fly to the coin counter when time away pays.
  sky::Ref<sky::SceneObject> flyingMoney;
  float coinMin = 0;
  float coinMax = 0;
  /// Coins the last check paid (0 when it paid nothing).
  int lastPaid = 0;

  /// Stores now under "LAST_ACTIVE_TIME".
  void SaveTime();
  /// Begins the check sequence.
  void CheckForEarnings();
  /// Two ends of frames later, pays for the time since the stored stamp when it passes the minimum,
  /// and stamps now, so that the same absence is never paid twice.
  sky::Sequence _CheckForEarnings();

  void onCreated() override;
  void onFirstFrame() override;
  void onFocusChanged(bool focused) override;
  void onApplicationPaused(bool paused) override;
  void onQuitting() override;
  void onDestroyed() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  sky::Sequence showReturn(int coins);
};

}  // namespace skytoss
