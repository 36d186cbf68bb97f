/*
 * Pays the player for time spent away by comparing a stored timestamp with the present. The stamp
 * is refreshed every minute and whenever the game loses focus, pauses, quits or drops this
 * component. Checks run at the first frame and on each later focus gain; each one that finds a
 * stamp ends by writing a new one. A payment goes to the wallet first, and a separate sequence
 * then shows the message.
 */
#include "progression/OfflineEarningsManager.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/math/NumberText.h"
#include "platform/services/Telemetry.h"
#include "platform/services/WallClock.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/CurrencyFormatter.h"
#include "progression/EconomyManager.h"
#include "progression/LocalTimeStamp.h"
#include "progression/MoneyEarnSystem.h"
#include "progression/UpgradeManager.h"
#include "level_play/StartTheGame.h"

namespace skytoss {

using namespace sky;

void OfflineEarningsManager::onCreated() { instance = this; }

void OfflineEarningsManager::onFirstFrame() {
  // The first save comes a full minute in, well after the check below has read the old stamp. If
  // the game dies without notice, the stamp is about a minute old at most.
  repeatEvery(60.0f, 60.0f, [this] { SaveTime(); });
  CheckForEarnings();
  // Set once the first check has been started, not finished; until then a focus gain starts no
  // check of its own.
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

// The component goes with its level play while the game runs on: the play's time is not time away.
void OfflineEarningsManager::onDestroyed() { SaveTime(); }

void OfflineEarningsManager::SaveTime() {
  const int64_t stamp = LocalTimeStamp::encode(WallClock::current().nowUniversal());
  // Stored as decimal text, which the check parses back into 64 bits.
  Settings::setString(timePrefsKey, toText(stamp));
}

void OfflineEarningsManager::CheckForEarnings() { startSequence(_CheckForEarnings()); }

Sequence OfflineEarningsManager::_CheckForEarnings() {
  co_await endOfFrame();
  co_await endOfFrame();
  // On a first run there is no absence to measure; the first stamp comes from the timer or one of
  // the save events.
  if (!Settings::has(timePrefsKey)) co_return;
  const std::string what = describe() + ": '" + timePrefsKey + "'";
  const int64_t stamp = LocalTimeStamp::parse(Settings::getString(timePrefsKey), what);
  const int64_t last = LocalTimeStamp::decodeToLocalTicks(stamp);
  const int64_t now = LocalTimeStamp::localTicksOf(WallClock::current().nowUniversal());
  // Negative if the clock was set back since the stamp; the minimum below then fails, nothing is
  // paid and the stamp is renewed.
  const double spanTicks = static_cast<double>(now - last);
  const double s = spanTicks / static_cast<double>(LocalTimeStamp::ticksPerSecond);
  const double h = spanTicks / (3600.0 * static_cast<double>(LocalTimeStamp::ticksPerSecond));
  lastPaid = 0;
  // The comparison is strict: with a minimum of 60, exactly 60 seconds away pays nothing.
  if (minRequiredSecondsToGiveReward < static_cast<float>(s)) {
    const float v = UpgradeManager::instance->GetUpgradeData("Offline Earnings").currentValue();
    // At 10 coins per hour, 1.5 hours away and an upgrade value of 2, this gives 30. Five minutes
    // at a value of 1 gives about 0.83, which truncates to 0, and that fraction is not carried
    // over.
    const float coins = (coinsPerHour * static_cast<float>(h)) * v;
    lastPaid = CoinMath::truncateSaturated(coins);
    EconomyManager::instance->AddCoins(lastPaid);
    if (Telemetry* t = Telemetry::find()) {
      t->record("offline_payment", {{"hours", h}, {"coins", int64_t{lastPaid}}});
      t->record("coins_earned", {{"source", std::string("offline")}, {"amount", int64_t{lastPaid}}});
    }
    Log::info("Offline earnings: " + toText(lastPaid) + " coins for " + toText(static_cast<float>(h)) + " h away.");
  }
  // The absence is settled: a later check (another level play, a focus regain) measures from here.
  SaveTime();
  // An absence that earned less than one coin is settled without a message.
  if (lastPaid > 0) startSequence(showReturn(lastPaid));
}

Sequence OfflineEarningsManager::showReturn(int coins) {
  // One copy per coin up to 12: 3 coins send 3 copies, 500 send 12.
  if (SceneObject* templ = flyingMoney.tryGet()) spawnFlyingCopies(*templ, std::min(coins, 12), coinMin, coinMax);
  Text* line = returnText.tryGet();
  if (!line) co_return;
  line->text = "+$" + CurrencyFormatter::FormatMoney(coins) + " while you were away";
  // Without a panel, the line's own object is shown and hidden instead.
  SceneObject& shown = returnPanel.tryGet() ? *returnPanel : line->object();
  // The panel stands in the tutorial's place, the one room on a short screen clear of the gauge and
  // the characters: the tutorial steps aside while it shows and comes back if no tap has come since.
  StartTheGame* start = StartTheGame::instance.tryGet();
  SceneObject* tutorial = start ? start->startingPanel.tryGet() : nullptr;
  // Remembers whether the tutorial was really showing, so that one already hidden is not brought
  // up afterwards.
  const bool tutorialAside = returnPanel.tryGet() && tutorial && tutorial->activeSelf();
  if (tutorialAside) tutorial->setActive(false);
  shown.setActive(true);
  co_await wait(returnTextSeconds);
  // The level play may have gone during the wait, so each object is looked up again rather than
  // used through the earlier pointers.
  if (SceneObject* panel = returnPanel.tryGet()) panel->setActive(false);
  else if (Text* still = returnText.tryGet()) still->object().setActive(false);
  if (tutorialAside)
    if (StartTheGame* again = StartTheGame::instance.tryGet(); again && !again->firstClick)
      if (SceneObject* back = again->startingPanel.tryGet()) back->setActive(true);
}

void OfflineEarningsManager::registerType(TypeRegistry& r) {
  // coinsPerHour is not bound here, so a scene cannot set it through this list and it keeps its
  // default of 10 unless code changes it.
  r.component<OfflineEarningsManager>()
      .field("minRequiredSecondsToGiveReward", &OfflineEarningsManager::minRequiredSecondsToGiveReward)
      .hint("Seconds away the player must exceed before time away pays.")
      .field("returnText", &OfflineEarningsManager::returnText)
      .hint("Optional line saying what the time away paid.")
      .field("returnPanel", &OfflineEarningsManager::returnPanel)
      .hint("Optional panel holding that line, shown and hidden with it.")
      .field("returnTextSeconds", &OfflineEarningsManager::returnTextSeconds)
      .hint("Seconds the line stays on screen.")
      .field("flyingMoney", &OfflineEarningsManager::flyingMoney)
      .hint("Optional flying-coin template: a few copies fly to the coin counter when time away pays.")
      .field("coinMin", &OfflineEarningsManager::coinMin)
      .hint("Lower bound of the random offset of a flying copy from the template, per axis.")
      .field("coinMax", &OfflineEarningsManager::coinMax)
      .hint("Upper bound of the random offset of a flying copy from the template, per axis.")
      .method("SaveTime", &OfflineEarningsManager::SaveTime)
      .method("CheckForEarnings", &OfflineEarningsManager::CheckForEarnings);
}

}  // namespace skytoss
