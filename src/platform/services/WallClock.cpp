/*
 * Answers what time it is, from a replay script, a frozen instant or the system clock, in that
 * order of precedence, and converts between universal and local time. Local readings start from
 * nowUniversal, so they too consume a scripted reading or land in the reading log.
 */
#include "platform/services/WallClock.h"

#include <cstdlib>
#include <ctime>

#include "platform/core/Errors.h"

namespace sky {

using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::seconds;

WallClock::Universal WallClock::nowUniversal() const {
  if (scripted_) {
    if (script_.empty()) {
      ++missed_;
      return lastScripted_;
    }
    lastScripted_ = script_.front();
    script_.pop_front();
    return lastScripted_;
  }
  // Scripted readings have returned by now, so the log receives only frozen or system ones.
  const Universal now = frozen_ ? *frozen_ : Universal(std::chrono::system_clock::now().time_since_epoch());
  if (readingLog_) readingLog_->push_back(now);
  return now;
}

void WallClock::startScripted(Universal first) {
  scripted_ = true;
  lastScripted_ = first;
}

void WallClock::scriptReadings(const std::vector<Universal>& readings) {
  script_.insert(script_.end(), readings.begin(), readings.end());
}

WallClock::Local WallClock::nowLocal() const { return toLocal(nowUniversal()); }

seconds WallClock::localOffsetAt(Universal instant) {
  // Floor, not truncation: half a second before the epoch belongs to second -1, not 0.
  std::time_t t = static_cast<std::time_t>(floor<seconds>(instant.time_since_epoch()).count());
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return seconds(0);
  // The local reading taken back as if it were universal: the difference is the offset in force.
  return seconds(static_cast<long long>(timegm(&tm)) - static_cast<long long>(t));
}

WallClock::Local WallClock::toLocal(Universal instant) {
  return Local(instant.time_since_epoch() + duration_cast<Duration>(localOffsetAt(instant)));
}

WallClock::Universal WallClock::toUniversal(Local reading) {
  const Universal asIfUniversal(reading.time_since_epoch());
  const seconds day(86400);
  // Offset rules change at most once a day: try the offsets in force a day either side.
  const Universal before = asIfUniversal - duration_cast<Duration>(localOffsetAt(asIfUniversal - day));
  // With offsets +1 h in winter and +2 h in summer, a repeated 02:30 in autumn gives 00:30 and
  // 01:30 universal; both fit and 00:30 wins. A skipped 02:30 in spring fits neither, and the
  // earlier offset gives 01:30.
  const Universal after = asIfUniversal - duration_cast<Duration>(localOffsetAt(asIfUniversal + day));
  const bool beforeFits = toLocal(before) == reading;
  const bool afterFits = toLocal(after) == reading;
  if (beforeFits && afterFits) return before < after ? before : after;
  if (afterFits) return after;
  return before;
}

void WallClock::setNow(Universal instant) { frozen_ = instant; }

// The start is itself a reading of the clock, and the result stays frozen.
void WallClock::advance(Duration by) { frozen_ = nowUniversal() + by; }

void WallClock::setTimeZoneRules(const std::string& tz) {
  ::setenv("TZ", tz.c_str(), 1);
  ::tzset();
}

}  // namespace sky
