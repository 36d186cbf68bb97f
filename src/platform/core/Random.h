// Seeded random numbers: one generator per host.
#pragma once
#include <cstdint>
#include <random>

namespace sky {

/// A seeded generator: float ranges closed, integer ranges half-open.
class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }
  /// Uniform float in [lo, hi].
  float range(float lo, float hi);
  /// Uniform integer in [lo, hi); lo when hi <= lo.
  int range(int lo, int hi);
  /// Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

/// The current host's generator, for game code.
namespace Random {
RandomGenerator& generator();
void setGenerator(RandomGenerator* g);
inline float range(float lo, float hi) { return generator().range(lo, hi); }
inline int range(int lo, int hi) { return generator().range(lo, hi); }
inline float value() { return generator().value(); }
}  // namespace Random

}  // namespace sky
