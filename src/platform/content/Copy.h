// Copies of templates: a deep copy of an object's hierarchy and components through the type registry.
#pragma once
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace sky {

class SceneObject;
class Transform;

/// A copy of `templ` and everything below it, under `parent` (or at the root), keeping local placement and
/// the template's active flags. References that pointed inside the template point to the copy's objects;
/// others stay. All created hooks of the copy run before its enabled hooks.
SceneObject& copyOf(const SceneObject& templ, Transform* parent = nullptr);
/// Same, placed at a world position and rotation.
SceneObject& copyOf(const SceneObject& templ, const Vector3& position, const Quaternion& rotation,
                    Transform* parent = nullptr);

}  // namespace sky
