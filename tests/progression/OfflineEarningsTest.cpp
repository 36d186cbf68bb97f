/*
 * Checks the coins paid for time away from the game. OfflineEarningsManager stores a stamp under
 * LAST_ACTIVE_TIME when saving, and later pays through EconomyManager for the span between that
 * stamp and the present. Two clocks are kept apart: the tests set WallClock by hand for real time,
 * while stepping the host advances frames and game time. The usual order is to set the clock, make
 * the scene, save, move the clock and step twice, since the check runs at the end of the second
 * frame.
 */
#include <chrono>
#include <vector>

#include "ProgressionFixture.h"
#include "progression/LocalTimeStamp.h"
#include "progression/OfflineEarningsManager.h"
#include "platform/ui/Text.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

WallClock::Universal at(sys_days day, seconds time = 0s) { return WallClock::Universal(day + time); }

class OfflineEarningsTest : public ProgressionTest {
 protected:
  /// The record levels in a fresh catalogue for an "Offline Earnings" value: 0.5, 1, 1.5, 2 at 0..3.
  void setOfflineValue(float v) { store().setInt("UPGRADE_LEVEL_Offline Earnings", static_cast<int>(v * 2) - 1); }
  WallClock& clock() { return WallClock::current(); }
  // The economy is made first, so EconomyManager::instance exists by the time the manager pays and
  // coins() reads it.
  OfflineEarningsManager& makeScene() {
    makeEconomy();
    return make<OfflineEarningsManager>("Offline");
  }
  int coins() { return EconomyManager::instance->totalCoins; }
};

TEST_F(OfflineEarningsTest, StampIsBit63PlusUniversalTicksAndBeginsWith858InThe2020s) {
  WallClock::setTimeZoneRules("CET-1CEST,M3.5.0,M10.5.0/3");  // the stamp does not depend on the zone
  clock().setNow(at(2024y / January / 1));
  OfflineEarningsManager& m = makeScene();
  m.SaveTime();
  EXPECT_EQ(store().getString("LAST_ACTIVE_TIME"), "-8584975396854775808");
  for (auto day : {2020y / January / 1, 2029y / December / 31}) {
    clock().setNow(at(day, 13h + 7min));
    m.SaveTime();
    const std::string text = store().getString("LAST_ACTIVE_TIME");
    EXPECT_EQ(text.rfind("-858", 0), 0u) << text;
    const int64_t stamp = std::stoll(text);
    // The mask drops the top two bits, leaving the plain tick count to compare. Bit 63 is what
    // makes the stored number negative.
    EXPECT_EQ(stamp & ((int64_t{1} << 62) - 1), LocalTimeStamp::ticksOf(clock().nowUniversal()));
  }
  // Read back in local time: an instant in summer decodes to the universal reading plus two hours.
  const WallClock::Universal summer = at(2024y / July / 1, 10h);
  EXPECT_EQ(LocalTimeStamp::decodeToLocalTicks(LocalTimeStamp::encode(summer)),
            LocalTimeStamp::ticksOf(summer) + 2 * 3600 * LocalTimeStamp::ticksPerSecond);
}

TEST_F(OfflineEarningsTest, PaysTheWorkedExamplesForTimeAway) {
  struct Case {
    float value;
    seconds away;
    int coins;
  };
  // The pay is 10 coins an hour times the value, rounded down: 2.5 h x 10 x 1.5 is 37.5, so 37,
  // and ten minutes at 2.0 give 3.33, so 3. At 1.5, a whole minute is worth just 0.25 and pays
  // nothing.
  const Case cases[] = {
      {1.5f, 2h + 30min, 37}, {1.5f, 50s, 0}, {1.5f, 60s, 0}, {1.5f, 6min, 1},
      {1.0f, 3h, 30},         {2.0f, 10min, 3}, {1.0f, -2h, 0},  // clock set back: nothing
  };
  for (const Case& c : cases) {
    openHost();
    // The store outlives the host, so the coins of the previous case have to be removed by hand.
    store().remove("TOTAL_COINS");
    setOfflineValue(c.value);
    const auto start = at(2025y / March / 3, 9h);
    clock().setNow(start);
    OfflineEarningsManager& m = makeScene();
    m.SaveTime();
    clock().setNow(start + c.away);
    host->step();
    EXPECT_EQ(coins(), 0) << "the check waits for the end of the second frame";
    host->step();
    EXPECT_EQ(coins(), c.coins) << c.value << " x " << c.away.count() << " s";
    // A pay of zero must not write the key at all, hence the -1 of a missing entry.
    EXPECT_EQ(store().getInt("TOTAL_COINS", -1), c.coins == 0 ? -1 : c.coins);
  }
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(OfflineEarningsTest, QuitAndRestartPaysAtTheEndOfTheSecondFrame) {
  setOfflineValue(1.0f);
  const auto start = at(2024y / November / 5, 22h);
  clock().setNow(start);
  makeScene();
  host->step(3);
  EXPECT_EQ(coins(), 0) << "no stamp on a first run";
  // Quitting saves the stamp that the restarted game below is paid from.
  host->notifyQuitting();
  openHost();
  clock().setNow(start + 3h);
  makeScene();
  host->step();
  EXPECT_EQ(coins(), 0);
  host->step();
  EXPECT_EQ(coins(), 30);
  host->step(10);
  EXPECT_EQ(coins(), 30) << "the check runs once per creation";
}

TEST_F(OfflineEarningsTest, FocusRegainedChecksOnlyAfterTheFirstFrameAndNeverPaysAnAbsenceTwice) {
  setOfflineValue(2.0f);
  const auto start = at(2024y / May / 1, 8h);
  clock().setNow(start);
  makeScene();
  host->notifyFocus(false);  // saves
  clock().setNow(start + 10min);
  host->notifyFocus(true);   // before the first frame: no check of its own
  host->step(2);
  EXPECT_EQ(coins(), 3) << "only the first-frame check paid";
  // Focus returns with no loss before it, so no new stamp was saved. The payment itself must have
  // settled the ten minutes, or they would be paid again.
  host->notifyFocus(true);
  host->step(2);
  EXPECT_EQ(coins(), 3) << "a second check without a save finds the absence settled";
  // This saves at start + 10 min, so the next return covers 30 minutes and adds 10 coins to the 3.
  host->notifyFocus(false);
  clock().setNow(start + 40min);
  host->notifyFocus(true);
  host->step(2);
  EXPECT_EQ(coins(), 13) << "the next absence is paid from the focus loss: (10 x 0.5) x 2";
}

TEST_F(OfflineEarningsTest, OneAbsenceIsPaidOnceAcrossLevelPlaysAndPlayTimeIsNotTimeAway) {
  // Each level play creates the component afresh; a day away pays once, at the first of them. The
  // first play ends before the minute's save, the others last longer than the minimum away.
  catalogue->upgradeConfigData[1].levels[1].value = 100.0f;
  const auto start = at(2024y / May / 1, 8h);
  clock().setNow(start);
  makeScene().SaveTime();
  host->notifyQuitting();
  openHost();
  auto now = start + 24h;
  clock().setNow(now);
  std::vector<int> paid;
  // The first play is too short to reach the save at one minute, so the day-old stamp must be
  // settled by the payment; otherwise the second play would be paid for the day again.
  for (int seconds : {20, 100, 100, 100}) {
    // Read from the store, because the economy of this play has not been made yet.
    const int before = store().getInt("TOTAL_COINS", 0);
    // Low enough for play time to show up if it were mistaken for absence: the 43 s between a save
    // at one minute and the next play would pay 11 coins at this value.
    makeScene().minRequiredSecondsToGiveReward = 30;
    host->step(2);
    paid.push_back(coins() - before);
    for (int second = 0; second < seconds; ++second) {
      now += 1s;
      clock().setNow(now);
      // Wall clock and game time advance together, a second each, as they do in real play.
      host->runFor(1.0f);
    }
    for (SceneObject* root : rt().rootObjects()) rt().destroyNow(*root);
    now += 3s;  // the reload between level plays
    clock().setNow(now);
  }
  // 24 h x 10 x 100 gives 24000, once.
  EXPECT_EQ(paid, (std::vector<int>{24000, 0, 0, 0}));
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(OfflineEarningsTest, AReturnShowsWhatItPaidForAMoment) {
  setOfflineValue(1.0f);
  const auto start = at(2024y / May / 1, 8h);
  clock().setNow(start);
  // The stamp is written straight to the store, so the manager made below finds an absence without
  // an earlier session.
  store().setString("LAST_ACTIVE_TIME", std::to_string(LocalTimeStamp::encode(start)));
  clock().setNow(start + 24h);
  makeEconomy();
  Text& line = make<Text>("ReturnLine");
  // Both objects start hidden, so finding the line active later proves that the payment showed it.
  line.object().setActive(false);
  SceneObject& coin = rt().createObject("FlyingCoin");
  coin.setActive(false);
  OfflineEarningsManager& m = make<OfflineEarningsManager>("Offline", [&](OfflineEarningsManager& o) {
    o.returnText = &line;
    o.flyingMoney = &coin;
  });
  host->step(2);
  EXPECT_EQ(m.lastPaid, 240);
  EXPECT_TRUE(line.object().activeSelf());
  EXPECT_EQ(line.text, "+$240 while you were away");
  int copies = 0;
  // The original coin is left out by address; what counts is active copies that carry its name.
  for (SceneObject* o : rt().rootObjects()) copies += o != &coin && o->name() == "FlyingCoin" && o->activeSelf();
  EXPECT_GT(copies, 0);
  host->runFor(m.returnTextSeconds + 0.1f);
  EXPECT_FALSE(line.object().activeSelf());
}

TEST_F(OfflineEarningsTest, SavesEveryMinuteOfGameTimeAndOnPause) {
  const auto start = at(2024y / May / 1, 8h);
  clock().setNow(start);
  makeScene();
  host->step();
  EXPECT_FALSE(store().has("LAST_ACTIVE_TIME"));
  // An hour on the wall clock alone must not trigger a save: the minute is measured in game time,
  // which stands at 59.5 s and then 60.5 s below. The stamp that is saved then holds the wall
  // clock's reading.
  clock().setNow(start + 1h);
  host->runFor(59.5f);
  EXPECT_FALSE(store().has("LAST_ACTIVE_TIME"));
  host->runFor(1.0f);
  EXPECT_EQ(std::stoll(store().getString("LAST_ACTIVE_TIME")), LocalTimeStamp::encode(start + 1h));
  clock().setNow(start + 2h);
  host->notifyPaused(true);
  EXPECT_EQ(std::stoll(store().getString("LAST_ACTIVE_TIME")), LocalTimeStamp::encode(start + 2h));
}

TEST_F(OfflineEarningsTest, MalformedStampPaysNothingAndTheGameGoesOn) {
  // Among these are a word, a number with text after it, one too large for 64 bits and one with
  // two signs, so a parser that stops at the first bad character or lets the number overflow would
  // be caught.
  for (const char* bad : {"yesterday", "", "12 34", "99999999999999999999", "+-5"}) {
    openHost();
    // Clearing the log ties the error found below to this value and not to the one before.
    Log::clear();
    store().setString("LAST_ACTIVE_TIME", bad);
    clock().setNow(at(2024y / May / 1, 8h));
    makeScene();
    host->step(3);
    EXPECT_EQ(coins(), 0) << bad;
    bool named = false;
    for (const auto& e : Log::errors()) named = named || e.find("LAST_ACTIVE_TIME") != std::string::npos;
    EXPECT_TRUE(named) << bad;
    host->notifyFocus(false);  // the next save replaces the value
    EXPECT_EQ(store().getString("LAST_ACTIVE_TIME").rfind("-858", 0), 0u);
    host->step(2);
  }
}

TEST_F(OfflineEarningsTest, AHugePayHoldsAtTheTopOfThe32BitRange) {
  // Three hours at this value come to 3e10 coins, far past the 32-bit maximum. Converting such a
  // float to int is undefined in C++, so the amount has to be limited before the conversion.
  catalogue->upgradeConfigData[1].levels[1].value = 1e9f;
  const auto start = at(2024y / May / 1, 8h);
  clock().setNow(start);
  OfflineEarningsManager& m = makeScene();
  m.SaveTime();
  clock().setNow(start + 3h);
  host->step(2);
  EXPECT_EQ(coins(), 2147483647);
}

TEST_F(OfflineEarningsTest, SpanIsLocalTimeMinusLocalTimeAcrossAClockChange) {
  // Central Europe springs forward at 01:00 universal on 2024-03-31: two real hours read as three.
  WallClock::setTimeZoneRules("CET-1CEST,M3.5.0,M10.5.0/3");
  setOfflineValue(1.0f);
  // This is 01:30 local time, and two hours later the local clock reads 04:30. The span therefore
  // counts as three hours and pays 30, where universal time would give 20.
  const auto start = at(2024y / March / 31, 0h + 30min);
  clock().setNow(start);
  OfflineEarningsManager& m = makeScene();
  m.SaveTime();
  clock().setNow(start + 2h);
  host->step(2);
  EXPECT_EQ(coins(), 30);
}

}  // namespace
}  // namespace sky::testing
