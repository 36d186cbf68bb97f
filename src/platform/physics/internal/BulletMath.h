// Conversions between the platform's value types and Bullet's; internal to the physics module.
#pragma once
#include <btBulletDynamicsCommon.h>
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace sky {

inline btVector3 bt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 sk(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion sk(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// Pairs closer than this count as touching; manifolds keep points a little beyond contact.
constexpr btScalar kTouching = 0.01f;

}  // namespace sky
