/*
 * Stores placement relative to the parent and works out world values by walking up parent_ on each
 * call, with nothing cached. World setters convert back into the parent's space, write the local
 * fields and finish with markChanged, which tells the watcher and restamps the subtree. parent_
 * and the parent's children_ must agree, so setParent and detachFromParent change both sides.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {
namespace {
uint64_t globalStamp = 1;
}

// The watcher hears only of the transform that was written; descendants get new stamps without
// being reported, though their world placement may have moved too.
void Transform::markChanged() {
  if (TransformWatcher* w = object().runtime().transformWatcher()) w->transformWritten(*this);
  markSubtreeChanged();
}

void Transform::markSubtreeChanged() {
  // The counter is shared by all transforms, so no two stampings give the same number: a parent
  // may get 5 and its children 6 and 7.
  stamp_ = ++globalStamp;
  for (Transform* c : children_) c->markSubtreeChanged();
}

void Transform::setLocalPosition(const Vector3& p) { localPosition_ = p; markChanged(); }
void Transform::setLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); markChanged(); }
void Transform::setLocalScale(const Vector3& s) { localScale_ = s; markChanged(); }

// Scales, rotates, then translates, one level at a time up to the root. With local position
// (10,0,0), scale 2 and no rotation or parent, (1,0,0) becomes (12,0,0).
Vector3 Transform::transformPoint(const Vector3& local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::scale(localScale_, local);
  return parent_ ? parent_->transformPoint(p) : p;
}

Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
  // Undoes the outermost ancestor first, the reverse of transformPoint.
  Vector3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vector3 r = Quaternion::inverse(localRotation_) * (p - localPosition_);
  // An axis scaled to zero has no inverse; it yields 0 instead of infinity.
  auto inv = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
  return Vector3::scale(r, {inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

Vector3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  markChanged();
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(const Quaternion& q) {
  // World rotation is parent times local, so local is the parent's inverse times q.
  localRotation_ = (parent_ ? Quaternion::inverse(parent_->rotation()) * q : q).normalized();
  markChanged();
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  localRotation_ = (parent_ ? Quaternion::inverse(parent_->rotation()) * q : q).normalized();
  markChanged();
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::translate(const Vector3& delta, Space space) {
  // Self turns delta but does not scale it: at scale 2, a delta of length 1 still moves one world
  // unit.
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vector3& eulerDeg, Space space) {
  Quaternion q = Quaternion::euler(eulerDeg);
  // Multiplying on the right turns about own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float angleDeg) {
  Quaternion q = Quaternion::angleAxis(angleDeg, axis);
  setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // With the target at this position there is no direction to face, so the rotation stays.
  if (d.lengthSquared() == 0.0f) return;
  setRotation(Quaternion::lookRotation(d, worldUp));
}

// A transform counts as its own child here, which is how setParent also refuses to parent one to
// itself.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  parent_ = nullptr;
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(*this))
    throw ArgumentError("Cannot make '" + object().name() + "' a child of its own descendant '" +
                        newParent->object().name() + "'.");
  // World values must be read before detaching, because they are computed through the old parent_.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  detachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (keepWorld) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
    localRotation_ = (parent_ ? Quaternion::inverse(parent_->rotation()) * wr : wr).normalized();
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    // Divides out the new parent's scale per axis: world 6 under a parent of 2 stores 3, and under
    // 0 stores 0.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  markChanged();
  // New ancestors can change whether the object is active in the hierarchy, so this runs once the
  // links are in place.
  object().runtime().activationChanged(object());
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform& Transform::child(int index) const {
  if (index < 0 || index >= childCount())
    throw IndexOutOfRangeError("Child index " + std::to_string(index) + " is out of range for '" + object().name() +
                               "', which has " + std::to_string(childCount()) + " children.");
  return *children_[static_cast<size_t>(index)];
}

Transform* Transform::find(const std::string& path) const {
  const Transform* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    // The first match in sibling order wins with no backtracking: for "a/b" with two children
    // named "a", only the first is searched for "b".
    for (Transform* c : at->children_)
      if (c->object().name() == part) { next = c; break; }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

int Transform::siblingIndex() const {
  if (!parent_) {
    auto roots = object().runtime().rootObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (&roots[i]->transform() == this) return static_cast<int>(i);
    return 0;
  }
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C. The clamp
  // turns the count passed by setAsLastSibling, 3 here, into 2, the end.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
  markChanged();
}

void Transform::setAsLastSibling() { setSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

}  // namespace sky
