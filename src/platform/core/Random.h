// Seeded random numbers: one generator per host.
#pragma once
#include <cstdint>
#include <random>

namespace sky {

/// A seeded generator: float ranges closed, integer ranges half-open.
class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) {
    engine_.seed(s);
    draws_ = 0;
    history_ = 0;
  }
  /// Uniform float in [lo, hi].
  float range(float lo, float hi);
  /// Uniform integer in [lo, hi); lo when hi <= lo.
  int range(int lo, int hi);
  /// Uniform float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  /// Numbers drawn since seeding, and a hash of all of them: a cheap fingerprint of the generator's state.
  uint64_t draws() const { return draws_; }
  uint64_t history() const { return history_; }

 private:
  void note(uint64_t drawn) {
    ++draws_;
    history_ = (history_ ^ drawn) * 0x100000001b3ull + draws_;
  }
  std::mt19937_64 engine_;
  uint64_t draws_ = 0;
  uint64_t history_ = 0;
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
