// ParticleEmitter: camera-facing sprites emitted in bursts or continuously (confetti, trails, clouds, hits).
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Texture.h"

namespace sky {

/// Emits particles from its object's position; they live in world space once emitted.
class ParticleEmitter : public Component {
  SKY_COMPONENT(ParticleEmitter)

 public:
  int burstCount = 0;          ///< particles emitted at once when the object becomes active
  float rate = 0.0f;           ///< particles per second while active (continuous)
  float lifetime = 1.0f;       ///< seconds each particle lives
  float speed = 2.0f;          ///< start speed along the emission direction
  float spreadAngle = 30.0f;   ///< degrees off the object's up axis a direction may lean (180: all round)
  float startSize = 0.3f;      ///< world units, at birth
  float endSize = 0.3f;        ///< at the end of life
  Color startColor = Color::white();
  Color endColor = Color(1, 1, 1, 0);
  float gravity = 0.0f;        ///< multiple of the world's downward 9.81 units/s²
  int maxParticles = 1000;
  std::shared_ptr<Texture> texture;  ///< none: a soft round dot

  /// Emits `count` particles now.
  void emit(int count);
  /// Stops continuous emission and removes every live particle.
  void clearParticles();
  int liveCount() const { return static_cast<int>(particles_.size()); }

  struct Particle {
    Vector3 position, velocity;
    float age = 0, life = 1;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  /// Colour and size of a particle at its age.
  Color colorOf(const Particle& p) const;
  float sizeOf(const Particle& p) const;

  void onEnabled() override;
  void onFrame() override;

 private:
  std::vector<Particle> particles_;
  float pending_ = 0;
  std::minstd_rand rng_{0x5eed};
};

}  // namespace sky
