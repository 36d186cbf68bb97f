// SideMover: moves its object across the road from the drag, between the road's edges and up to walls.
#pragma once
#include "level_play/SwerveInputSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Sits between a road follower (its parent) and the character (its first child, with the rigid body).
class SideMover : public sky::Component {
  SKY_COMPONENT(SideMover)

 public:
  /// Distance units per pixel of drag per frame.
  float lateralSpeed = 0;
  float roadEdgeMargin = 0;
  /// Clearance kept beside a wall, beyond the character's collider.
  float sweepDist = 0;
  sky::Ref<SwerveInputSystem> swerveInputSystem;
  sky::Ref<sky::RigidBody> playerCharacter;
  float roadWidth = 0;

  float inputDir() const;
  bool detectingRightInput() const { return m() > 0; }
  bool detectingLeftInput() const { return m() < 0; }
  float step() const { return m() * lateralSpeed; }
  float stepDist() const;
  sky::Vector3 edgeR() const;
  sky::Vector3 edgeL() const;
  float centerToPlayer() const;
  float centerToEdgeR() const;
  float centerToEdgeL() const;
  float playerToEdgeR() const;
  float playerToEdgeL() const;

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  float m() const { return swerveInputSystem->MoveFactorX(); }
  sky::Vector3 center() const;
  float halfLane() const { return roadWidth * 0.5f - roadEdgeMargin; }
  /// Steps towards `side` (+1 right, -1 left).
  void steer(float side);
};

}  // namespace skytoss
