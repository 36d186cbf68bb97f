// Component: the unit of behaviour on a scene object, with the lifecycle hooks the host calls.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Contact.h"
#include "platform/core/Pool.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"

namespace sky {

class SceneObject;
class Transform;
class Runtime;

class Component;
/// The components of an object, for lookups from headers that cannot see SceneObject.
const std::vector<std::unique_ptr<Component>>& componentsOf(const SceneObject& obj);

/// Declares a component's registered type name; put it first in the class body.
#define SKY_COMPONENT(Name)                         \
 public:                                           \
  static constexpr const char* TypeName = #Name;   \
  const char* typeName() const override { return TypeName; }

/// Behaviour attached to a SceneObject. Override the hooks you need.
class Component : public Tracked {
 public:
  static constexpr const char* TypeName = "Component";
  SKY_POOLED_STORAGE
  Component() = default;
  ~Component() override;

  virtual const char* typeName() const { return TypeName; }
  /// The object this component is on.
  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled, and its object active in the hierarchy.
  bool activeAndEnabled() const { return enabled_ && !destroyed_ && objectActive_ && *objectActive_; }
  /// "Type on 'object'", for messages.
  std::string describe() const;

  // Lifecycle hooks, in the order the host calls them.
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onDisabled() {}
  virtual void onFirstFrame() {}
  // The base versions mark themselves unused, so the host stops calling hooks a type does not override.
  virtual void onFrame() { unusedHooks_ |= kFrameHook; }
  virtual void onLateFrame() { unusedHooks_ |= kLateFrameHook; }
  virtual void onPhysicsStep() { unusedHooks_ |= kPhysicsStepHook; }
  virtual void onTriggerEnter(const Contact&) {}
  virtual void onCollisionEnter(const Contact&) {}
  virtual void onDestroyed() {}
  virtual void onApplicationPaused(bool paused) {}
  virtual void onFocusChanged(bool focused) {}
  virtual void onQuitting() {}
  /// Authoring: called when the component is first attached or reset in the authoring host.
  virtual void onAuthoringReset() {}
  /// Whether the authoring host gives this component its hooks.
  virtual bool runsInAuthoring() const { return false; }

  /// Runs a deferred sequence owned by this component; deactivating or destroying the object stops it.
  SequenceId startSequence(Sequence seq);
  void stopSequence(SequenceId id);
  void stopAllSequences();
  /// Calls fn after `delay` seconds, then every `interval` seconds of game time, until cancelled or destroyed.
  void repeatEvery(float delay, float interval, std::function<void()> fn);
  void cancelRepeating();

  /// First component of type T on this component's object.
  template <class T>
  T* component() const {
    for (const auto& c : componentsOf(*object_))
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* object_ = nullptr;
  const bool* objectActive_ = nullptr;  // the object's active-in-hierarchy flag
  bool enabled_ = true;
  bool created_ = false;
  bool enabledDelivered_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  static constexpr unsigned char kFrameHook = 1, kLateFrameHook = 2, kPhysicsStepHook = 4;
  unsigned char unusedHooks_ = 0;
  bool awaitingStart_ = false;
  bool repeating_ = false;  // has had a repeating call  // in the runtime's list of components to give onFirstFrame
  long dispatchIndex_ = -1;
  uint64_t addedSerial_ = 0;  // the runtime's count of components added, when this one was
  long hookSlot_[3] = {-1, -1, -1};  // places in the runtime's per-hook lists
};

}  // namespace sky
