/*
 * Simulates particles on the CPU: emit appends to one vector, and onFrame ages, moves and removes
 * entries before emitting new ones. Newborns therefore stay at the emitter's position until the
 * next frame, and slots freed by expired particles count towards maxParticles at once. Bursts on
 * enable and the continuous rate share emit and its cap.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace sky {

void ParticleEmitter::onEnabled() {
  if (burstCount > 0) emit(burstCount);
}

void ParticleEmitter::emit(int count) {
  // Its own generator: effects must not shift the game's seeded random sequence.
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const Vector3 origin = transform().position();
  const Quaternion rot = transform().rotation();
  const float maxLean = std::clamp(spreadAngle, 0.0f, 180.0f) * 3.14159265f / 180.0f;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the spherical cap around up.
    float cosLean = 1.0f - unit(rng_) * (1.0f - std::cos(maxLean));
    // Rounding can push the difference just below zero, which would make the root NaN.
    float sinLean = std::sqrt(std::max(0.0f, 1.0f - cosLean * cosLean));
    float turn = unit(rng_) * 2.0f * 3.14159265f;
    Vector3 dir{sinLean * std::cos(turn), cosLean, sinLean * std::sin(turn)};
    Particle p;
    p.position = origin;
    p.velocity = rot * dir * speed;
    // Life stays positive because colorOf and sizeOf divide by it.
    p.life = lifetime > 0 ? lifetime : 0.0001f;
    particles_.push_back(p);
  }
}

void ParticleEmitter::clearParticles() {
  particles_.clear();
  pending_ = 0;
}

void ParticleEmitter::onFrame() {
  const float dt = Time::delta();
  const Vector3 g{0, -9.81f * gravity, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (rate > 0) {
    pending_ += rate * dt;
    // The fraction carries over: at rate 30 and dt 0.02, pending_ reaches 0.6, then 1.2, which
    // emits one particle and keeps 0.2.
    int n = static_cast<int>(pending_);
    pending_ -= n;
    emit(n);
  }
}

Color ParticleEmitter::colorOf(const Particle& p) const { return Color::lerp(startColor, endColor, p.age / p.life); }

float ParticleEmitter::sizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * t;
}

}  // namespace sky
