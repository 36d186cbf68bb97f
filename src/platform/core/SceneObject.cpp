/*
 * Builds an object around its Transform and passes activation changes and new components on to the
 * Runtime. Components point at the object's activeInHierarchy_, so they read its current value
 * with no copy to refresh. Labels contain the object's name, so a rename rewrites them all.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Runtime.h"

namespace sky {

SceneObject::SceneObject(Runtime& rt, std::string name) : runtime_(&rt), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->object_ = this;
  t->objectActive_ = &activeInHierarchy_;
  t->created_ = true;
  // The raw pointer stays good after the move below, since moving a unique_ptr leaves the
  // Transform where it is.
  transform_ = t.get();
  components_.push_back(std::move(t));
  updateLabel();
}

SceneObject::~SceneObject() = default;

const std::vector<std::unique_ptr<Component>>& componentsOf(const SceneObject& obj) { return obj.allComponents(); }

void SceneObject::setName(std::string n) {
  name_ = std::move(n);
  updateLabel();
}

void SceneObject::updateLabel() {
  life_->label = "SceneObject '" + name_ + "'";
  for (auto& c : components_) c->lifeState()->label = std::string(c->typeName()) + " on '" + name_ + "'";
}

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  runtime_->activationChanged(*this);
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
  if (destroyed_) throw MissingObjectError("Cannot add a component to the destroyed object '" + name_ + "'.");
  Component& ref = *c;
  c->object_ = this;
  c->objectActive_ = &activeInHierarchy_;
  c->lifeState()->label = std::string(c->typeName()) + " on '" + name_ + "'";
  // Stored before componentAdded runs, so a lookup made from there already finds it.
  components_.push_back(std::move(c));
  runtime_->componentAdded(ref);
  return ref;
}

}  // namespace sky
