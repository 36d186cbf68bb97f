/*
 * Converts universal instants to and from a saved 64-bit stamp whose top two bits mark the kind
 * and whose low 62 bits hold ticks. Encoding stores the universal count, and the local offset is
 * added only on decoding, using the offset in force at that instant. Text from the settings goes
 * through parse first, then decodeToLocalTicks.
 */
#include "progression/LocalTimeStamp.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "platform/core/Errors.h"

namespace skytoss::LocalTimeStamp {

using namespace sky;

namespace {
using Ticks = std::chrono::duration<int64_t, std::ratio<1, ticksPerSecond>>;
constexpr uint64_t kindMask = 3ULL << 62;
constexpr uint64_t localKind = 1ULL << 63;
// The low 62 bits. maxTicks, about 3.16e18, is below 2^62, about 4.61e18, so the largest stamp
// leaves the kind bits untouched.
constexpr int64_t ticksMask = (int64_t{1} << 62) - 1;
constexpr int64_t ticksPerDay = 86'400 * ticksPerSecond;

// Local offset in force at a universal tick count; instants beyond the clock's range use the nearest
// representable one (offset rules are not defined out there anyway).
int64_t offsetTicksAt(int64_t universalTicks) {
  const int64_t unixSeconds = (universalTicks - unixEpochTicks) / ticksPerSecond;
  const int64_t bound = 9'000'000'000LL;  // about 285 years either side of 1970
  // 9e9 seconds is 9e18 nanoseconds, still under the int64 limit of about 9.22e18, so the cast
  // below cannot overflow even with a nanosecond duration.
  const int64_t s = std::clamp(unixSeconds, -bound, bound);
  const WallClock::Universal instant{std::chrono::duration_cast<WallClock::Duration>(std::chrono::seconds(s))};
  return WallClock::localOffsetAt(instant).count() * ticksPerSecond;
}
}  // namespace

int64_t ticksOf(WallClock::Universal instant) {
  return std::chrono::duration_cast<Ticks>(instant.time_since_epoch()).count() + unixEpochTicks;
}

int64_t localTicksOf(WallClock::Universal instant) {
  const int64_t ticks = ticksOf(instant);
  return ticks + offsetTicksAt(ticks);
}

int64_t encode(WallClock::Universal instant) {
  int64_t ticks = ticksOf(instant);
  // A negative count, before year 1, wraps into the upper end of the 62-bit range: -1 becomes 2^62
  // - 1.
  if (ticks < 0) ticks += int64_t{1} << 62;
  return static_cast<int64_t>(static_cast<uint64_t>(ticks & ticksMask) | localKind);
}

int64_t decodeToLocalTicks(int64_t stamp) {
  const uint64_t bits = static_cast<uint64_t>(stamp);
  int64_t ticks = static_cast<int64_t>(bits & static_cast<uint64_t>(ticksMask));
  if ((bits & kindMask) != localKind) return ticks;
  // Undoes the wrap made by encode, for counts less than one day before year 1.
  if (ticks > (int64_t{1} << 62) - ticksPerDay) ticks -= int64_t{1} << 62;
  return ticks + offsetTicksAt(ticks);
}

int64_t parse(const std::string& text, const std::string& what) {
  int64_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, v);
  // Requiring end to reach last rejects trailing characters, so "12x" fails although 12 was read.
  // Values outside 64 bits fail through ec.
  if (text.empty() || ec != std::errc() || end != last)
    throw ArgumentError(what + " holds '" + text + "', which is not a decimal 64-bit integer.");
  return v;
}

}  // namespace skytoss::LocalTimeStamp
