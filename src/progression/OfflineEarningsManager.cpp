#include "progression/OfflineEarningsManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/math/NumberText.h"
#include "platform/services/WallClock.h"
#include "platform/store/SettingsStore.h"
#include "progression/CoinMath.h"
#include "progression/EconomyManager.h"
#include "progression/LocalTimeStamp.h"
#include "progression/UpgradeManager.h"

namespace skytoss {

using namespace sky;

void OfflineEarningsManager::onCreated() { instance = this; }

void OfflineEarningsManager::onFirstFrame() {
  repeatEvery(60.0f, 60.0f, [this] { SaveTime(); });
  CheckForEarnings();
  firstCheckCompleted = true;
}

void OfflineEarningsManager::onFocusChanged(bool focused) {
  if (!focused) SaveTime();
  else if (firstCheckCompleted) CheckForEarnings();
}

void OfflineEarningsManager::onApplicationPaused(bool paused) {
  if (paused) SaveTime();
}

void OfflineEarningsManager::onQuitting() { SaveTime(); }

void OfflineEarningsManager::SaveTime() {
  const int64_t stamp = LocalTimeStamp::encode(WallClock::current().nowUniversal());
  Settings::setString(timePrefsKey, toText(stamp));
}

void OfflineEarningsManager::CheckForEarnings() { startSequence(_CheckForEarnings()); }

Sequence OfflineEarningsManager::_CheckForEarnings() {
  co_await endOfFrame();
  co_await endOfFrame();
  if (!Settings::has(timePrefsKey)) co_return;
  const std::string what = describe() + ": '" + timePrefsKey + "'";
  const int64_t stamp = LocalTimeStamp::parse(Settings::getString(timePrefsKey), what);
  const int64_t last = LocalTimeStamp::decodeToLocalTicks(stamp);
  const int64_t now = LocalTimeStamp::localTicksOf(WallClock::current().nowUniversal());
  const double spanTicks = static_cast<double>(now - last);
  const double s = spanTicks / static_cast<double>(LocalTimeStamp::ticksPerSecond);
  const double h = spanTicks / (3600.0 * static_cast<double>(LocalTimeStamp::ticksPerSecond));
  if (minRequiredSecondsToGiveReward < static_cast<float>(s)) {
    const float v = UpgradeManager::instance->GetUpgradeData("Offline Earnings").currentValue();
    const float coins = (coinsPerHour * static_cast<float>(h)) * v;
    EconomyManager::instance->AddCoins(CoinMath::truncateSaturated(coins));
  }
}

void OfflineEarningsManager::registerType(TypeRegistry& r) {
  r.component<OfflineEarningsManager>()
      .field("minRequiredSecondsToGiveReward", &OfflineEarningsManager::minRequiredSecondsToGiveReward)
      .method("SaveTime", &OfflineEarningsManager::SaveTime)
      .method("CheckForEarnings", &OfflineEarningsManager::CheckForEarnings);
}

}  // namespace skytoss
