// The saved "last active" timestamp: a signed 64-bit integer with a local-time kind flag in bits 63-62
// and the universal instant in bits 61-0, as 100 ns ticks since 0001-01-01 00:00:00.
#pragma once
#include <cstdint>
#include <string>

#include "platform/services/WallClock.h"

namespace skytoss::LocalTimeStamp {

inline constexpr int64_t ticksPerSecond = 10'000'000;
/// Ticks from 0001-01-01 to 1970-01-01.
inline constexpr int64_t unixEpochTicks = 621'355'968'000'000'000;
/// The largest tick count a stamp can hold (9999-12-31 23:59:59.9999999).
inline constexpr int64_t maxTicks = 3'155'378'975'999'999'999;

/// Ticks since 0001-01-01 of a universal instant.
int64_t ticksOf(sky::WallClock::Universal instant);
/// The local wall-clock reading of a universal instant, in ticks since 0001-01-01 (local).
int64_t localTicksOf(sky::WallClock::Universal instant);
/// The stamp of a universal instant, local-time kind.
int64_t encode(sky::WallClock::Universal instant);
/// The local wall-clock reading a stamp stands for, in ticks since 0001-01-01 (local).
/// Stamps without the local kind are taken as the reading itself.
int64_t decodeToLocalTicks(int64_t stamp);
/// Parses decimal text of a signed 64-bit integer; ArgumentError naming `what` when it is not one.
int64_t parse(const std::string& text, const std::string& what);

}  // namespace skytoss::LocalTimeStamp
