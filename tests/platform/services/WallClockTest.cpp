/*
 * Checks the conversion between universal and local time under fixed zone rules, and a clock that
 * can be set and advanced by hand. The rules are POSIX zone strings that apply to the whole
 * process, so results do not depend on the machine's zone, and the fixture restores the old
 * setting after each test. Most cases lie next to a clock change, where a local reading repeats or
 * is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/host/Host.h"
#include "platform/services/WallClock.h"

using namespace sky;
using namespace std::chrono;

namespace {

/// Sets the process's zone rules for one test and puts the old ones back after it.
class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied at once, because the pointer from getenv may not survive a change to the environment.
    // An unset variable leaves saved_ empty, which differs from one set to an empty string.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) WallClock::setTimeZoneRules(*saved_);
    else {
      unsetenv("TZ");
      // Makes the C library read the zone again now that the variable is gone.
      tzset();
    }
  }
  std::optional<std::string> saved_;
};

WallClock::Universal utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  return WallClock::Universal(sys_days(year(y) / month(mo) / day(d)).time_since_epoch() + hours(h) + minutes(mi) +
                              seconds(s));
}
// Reuses the arithmetic of utc and relabels the count as a local reading; no zone offset is
// applied.
WallClock::Local local(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
  return WallClock::Local(utc(y, mo, d, h, mi, s).time_since_epoch());
}

// In these strings the sign counts westwards, so CET-1 is one hour ahead of UTC. Summer time runs
// from the last Sunday in March to the last Sunday in October, when clocks go back at 03:00.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Summer time starts in October and ends in April, so it spans the turn of the year and January
// has the larger offset.
constexpr const char* kEasternAustralia = "AEST-10AEDT,M10.1.0,M4.1.0/3";

struct OffsetCase {
  const char* zone;
  WallClock::Universal at;
  long long offsetSeconds;
  bool secondOccurrence = false;  ///< the local reading also happened an hour earlier
};

TEST_F(WallClockTest, TheOffsetInForceFollowsTheZoneRules) {
  const OffsetCase cases[] = {
      {"UTC0", utc(2024, 7, 1, 12, 0), 0},
      {kCentralEurope, utc(2024, 1, 15, 12, 0), 3600},
      {kCentralEurope, utc(2024, 7, 1, 12, 0), 7200},
      {kCentralEurope, utc(2024, 3, 31, 0, 59, 59), 3600},  // the second before clocks go forward
      {kCentralEurope, utc(2024, 3, 31, 1, 0, 0), 7200},
      {kCentralEurope, utc(2024, 10, 27, 0, 59, 59), 7200},
      {kCentralEurope, utc(2024, 10, 27, 1, 0, 0), 3600, true},
      {kEasternAustralia, utc(2024, 1, 15, 0, 0), 39600},
      {kEasternAustralia, utc(2024, 7, 15, 0, 0), 36000},
      {"IST-5:30", utc(2024, 5, 5, 5, 5), 19800},
  };
  for (const auto& c : cases) {
    WallClock::setTimeZoneRules(c.zone);
    EXPECT_EQ(WallClock::localOffsetAt(c.at).count(), c.offsetSeconds) << c.zone;
    EXPECT_EQ(WallClock::toLocal(c.at), WallClock::Local(c.at.time_since_epoch() + seconds(c.offsetSeconds)));
    // On 27 October 01:00 UTC reads 02:00 locally, and so did 00:00 UTC. The earlier instant is
    // returned, hence the hour taken off. 00:59:59 UTC reads 02:59:59, which also repeats, but it
    // is the earlier of its pair and comes back unchanged.
    EXPECT_EQ(WallClock::toUniversal(WallClock::toLocal(c.at)), c.secondOccurrence ? c.at - hours(1) : c.at) << c.zone;
  }
}

TEST_F(WallClockTest, LocalReadingsThatRepeatOrNeverOccur) {
  WallClock::setTimeZoneRules(kCentralEurope);
  // 02:30 happens twice on 27 October 2024: the earlier instant is taken.
  EXPECT_EQ(WallClock::toUniversal(local(2024, 10, 27, 2, 30)), utc(2024, 10, 27, 0, 30));
  // 02:30 never happens on 31 March 2024: read with the offset that held before.
  EXPECT_EQ(WallClock::toUniversal(local(2024, 3, 31, 2, 30)), utc(2024, 3, 31, 1, 30));
}

TEST_F(WallClockTest, NowIsSetAndAdvancedWithoutWaiting) {
  WallClock::setTimeZoneRules(kCentralEurope);
  WallClock clock;
  auto real = clock.nowUniversal();
  // The two clocks are read one after the other, so a few seconds of difference are allowed.
  EXPECT_LT(abs(duration_cast<seconds>(real.time_since_epoch() - system_clock::now().time_since_epoch())).count(), 5);
  clock.setNow(utc(2024, 3, 31, 0, 30));
  EXPECT_EQ(clock.nowUniversal(), utc(2024, 3, 31, 0, 30));
  EXPECT_EQ(clock.nowLocal(), local(2024, 3, 31, 1, 30));
  const auto before = clock.nowLocal();
  // 01:30 at an offset of one hour becomes 03:30 at two hours.
  clock.advance(hours(1));
  EXPECT_EQ(clock.nowUniversal(), utc(2024, 3, 31, 1, 30));
  // One real hour across the spring change reads as two hours on the local clock.
  EXPECT_EQ(clock.nowLocal() - before, hours(2));
  clock.useSystemTime();
  // The time set above lies in the past, so a reading no earlier than the first one shows that the
  // system clock is back in use.
  EXPECT_GE(clock.nowUniversal(), real);
}

TEST_F(WallClockTest, GameCodeReachesTheHostsClock) {
  HeadlessHost host;
  EXPECT_EQ(WallClock::find(), nullptr);
  WallClock& c = host.runtime().install<WallClock>();
  c.setNow(utc(2025, 1, 1, 0, 0));
  EXPECT_EQ(WallClock::current().nowUniversal(), utc(2025, 1, 1, 0, 0));
}

}  // namespace
