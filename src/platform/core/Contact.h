// What a trigger or collision reaction is told about the other party.
#pragma once
#include "platform/math/Vector3.h"

namespace sky {

class SceneObject;
class Collider;
class RigidBody;

/// The other collider of a trigger overlap or collision, its object and its body (may be null).
struct Contact {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  RigidBody* body = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 relativeVelocity;
};

}  // namespace sky
