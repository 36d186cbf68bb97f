/*
 * Draws ranged numbers, recording each raw draw in the fingerprint, and holds the replaceable
 * current generator.
 */
#include "platform/core/Random.h"

namespace sky {

float RandomGenerator::range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  // 24 random bits over [0, 2^24] inclusive give a closed range.
  std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
  const uint32_t drawn = d(engine_);
  note(drawn);
  // A float holds integers up to 2^24 exactly, so the top draw gives t = 1; range(2, 6) drawing
  // 2^23 gives 4.
  float t = static_cast<float>(drawn) / static_cast<float>(1u << 24);
  return lo + (hi - lo) * t;
}

int RandomGenerator::range(int lo, int hi) {
  // An empty range draws nothing, leaving the fingerprint unchanged.
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi - 1);
  const int drawn = d(engine_);
  note(static_cast<uint64_t>(static_cast<int64_t>(drawn)));
  return drawn;
}

namespace {
RandomGenerator fallback;
RandomGenerator* current = &fallback;
}  // namespace

namespace Random {
RandomGenerator& generator() { return *current; }
// Null restores the fallback, so current is never null.
void setGenerator(RandomGenerator* g) { current = g ? g : &fallback; }
}  // namespace Random

}  // namespace sky
