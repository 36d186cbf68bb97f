// SceneObject: a named, tagged object of a scene that owns a Transform and its components.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sky {

class Runtime;

/// An object of a scene. Create through Runtime::createObject.
class SceneObject final : public Tracked {
 public:
  static constexpr const char* TypeName = "SceneObject";
  SKY_POOLED_STORAGE
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(const std::string& t) const { return tag_ == t; }
  /// Stable id from the scene file (empty for objects made at run time).
  const std::string& id() const { return id_; }
  void setId(std::string id) { id_ = std::move(id); }
  /// The template file this object's copy was made from, when it is the root of such a copy; empty
  /// otherwise. The editor selects a copy as one piece by it.
  const std::string& templateOrigin() const { return templateOrigin_; }
  void setTemplateOrigin(std::string path) { templateOrigin_ = std::move(path); }

  /// The object's own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool destroyed() const { return destroyed_; }

  Transform& transform() const { return *transform_; }
  Runtime& runtime() const { return *runtime_; }
  /// Creation number within its runtime: identity that does not depend on where it lives in memory.
  uint64_t serial() const { return serial_; }
  /// Scene this object belongs to; -1 when kept across scene loads.
  int sceneId() const { return sceneId_; }

  /// Adds a component of type T.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    addComponent(std::move(c));
    return ref;
  }
  /// Adds a component made elsewhere (the type registry).
  Component& addComponent(std::unique_ptr<Component> c);
  /// First component of type T, or nullptr.
  template <class T>
  T* component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  /// Every component of type T.
  template <class T>
  std::vector<T*> components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  /// First T on this object or its nearest ancestor that has one.
  template <class T>
  T* componentInAncestors() const;
  /// First T on this object or below it (active objects only unless includeInactive).
  template <class T>
  T* componentInChildren(bool includeInactive = false) const;
  /// Every T on this object and below it.
  template <class T>
  std::vector<T*> componentsInChildren(bool includeInactive = false) const;
  /// First T, or MissingKeyError naming the object.
  template <class T>
  T& expectComponent() const {
    if (T* t = component<T>()) return *t;
    throw MissingKeyError("Object '" + name_ + "' has no " + std::string(T::TypeName) + " component.");
  }
  const std::vector<std::unique_ptr<Component>>& allComponents() const { return components_; }

 private:
  friend class Runtime;
  friend class Transform;
  SceneObject(Runtime& rt, std::string name);
  void updateLabel();

  Runtime* runtime_;
  uint64_t serial_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string id_;
  std::string templateOrigin_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  int sceneId_ = 0;
  size_t slot_ = 0;  // place in the runtime's object list
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::componentInAncestors() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->object().component<T>()) return c;
  return nullptr;
}

template <class T>
T* SceneObject::componentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* c = component<T>()) return c;
  for (Transform* ch : transform_->children())
    if (T* c = ch->object().componentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::componentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* c : components<T>()) out.push_back(c);
  for (Transform* ch : transform_->children())
    for (T* c : ch->object().componentsInChildren<T>(includeInactive)) out.push_back(c);
  return out;
}

}  // namespace sky
