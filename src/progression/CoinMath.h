// Coin arithmetic that stays inside the 32-bit range: totals saturate instead of wrapping negative.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace skytoss::CoinMath {

/// a + b, held at the 32-bit bounds.
inline int addSaturated(int a, int b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(s);
}

/// A float truncated toward zero, held at the 32-bit bounds (NaN gives 0).
inline int truncateSaturated(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace skytoss::CoinMath
