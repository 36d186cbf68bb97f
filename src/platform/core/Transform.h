// Transform: placement of an object and the hierarchy (parent, ordered children).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"

namespace sky {

/// Whether a motion is given in the object's own axes or the world's.
enum class Space { Self, World };

class Transform;

/// Told of every change made to a transform's own placement or parent (replay digests).
class TransformWatcher {
 public:
  virtual ~TransformWatcher() = default;
  virtual void transformWritten(const Transform& t) = 0;
};

/// Position, rotation and scale of an object, relative to its parent.
class Transform final : public Component {
  SKY_COMPONENT(Transform)

 public:
  // Local placement.
  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s);

  // World placement.
  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
  /// Product of the scales up the hierarchy.
  Vector3 lossyScale() const;
  void setPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  /// Moves by `delta`, in own axes (Self) or world axes.
  void translate(const Vector3& delta, Space space = Space::Self);
  /// Turns by Euler angles, about own axes (Self) or world axes.
  void rotate(const Vector3& eulerDeg, Space space = Space::Self);
  /// Turns about a world axis through a world point.
  void rotateAround(const Vector3& point, const Vector3& axis, float angleDeg);
  /// Turns so forward points at `target`, right kept perpendicular to `worldUp`.
  void lookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());

  /// Local point to world space.
  Vector3 transformPoint(const Vector3& local) const;
  /// World point to local space.
  Vector3 inverseTransformPoint(const Vector3& world) const;
  /// Local direction to world space (rotation only).
  Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(const Vector3& d) const { return Quaternion::inverse(rotation()) * d; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Re-parents; keeps the world placement when keepWorld is true. Null makes it a root.
  void setParent(Transform* newParent, bool keepWorld = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by index; IndexOutOfRangeError naming the object when out of range.
  Transform& child(int index) const;
  /// Direct child by name, or a path "a/b"; nullptr when none.
  Transform* find(const std::string& path) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  void setAsFirstSibling();
  /// True when this is `other` or below it.
  bool isChildOf(const Transform& other) const;

  /// Stamp that grows whenever this transform or an ancestor changes.
  uint64_t changeStamp() const { return stamp_; }

 private:
  friend class SceneObject;
  friend class Runtime;
  void markChanged();
  void markSubtreeChanged();
  void detachFromParent();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t stamp_ = 1;
};

}  // namespace sky
