// Runtime: every live object of the loaded scenes, the clock, the sequence scheduler and the frame phases.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Sequence.h"
#include "platform/time/Time.h"

namespace sky {

/// Owns the objects and runs the phases of a frame that belong to components.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The runtime of the running host.
  static Runtime& current();
  static bool hasCurrent();
  /// Makes this the runtime game code sees (clock, random, objects).
  void makeCurrent();

  Clock& clock() { return clock_; }
  SequenceScheduler& sequences() { return sequences_; }
  RandomGenerator& random() { return random_; }

  // Objects.
  /// A new active object at the root, or under `parent`.
  SceneObject& createObject(std::string name, Transform* parent = nullptr);
  void destroyNow(SceneObject& obj);
  void destroyNow(Component& c);
  void destroyAtEndOfFrame(SceneObject& obj);
  void destroyAtEndOfFrame(Component& c);
  void destroyAfter(SceneObject& obj, float seconds);
  /// Keeps a root object (and its children) when scenes are replaced.
  void keepAcrossSceneLoads(SceneObject& obj);
  /// First active object with the tag, or nullptr.
  SceneObject* findActiveByTag(const std::string& tag) const;
  std::vector<SceneObject*> findAllActiveByTag(const std::string& tag) const;
  /// First active object with the name, or nullptr.
  SceneObject* findByName(const std::string& name) const;
  std::vector<SceneObject*> rootObjects() const;
  /// Objects alive now.
  size_t objectCount() const;
  /// Every component alive now (no transforms), in creation order.
  std::vector<Component*> liveComponents() const;
  /// New objects go to this scene id.
  void setCreationScene(int id) { creationScene_ = id; }
  int creationScene() const { return creationScene_; }

  /// Objects created between begin and end get all their created hooks before any enabled hook.
  void beginBatch();
  void endBatch();

  // Frame phases (the host calls them in order).
  void runPhysicsStepHooks();
  void runFrameHooks();
  void runLateFrameHooks();
  void runEndOfFrame();
  void deliverPaused(bool paused);
  void deliverFocus(bool focused);
  void deliverQuitting();

  /// Calls fn for a component, catching and logging anything it throws with the object's name.
  template <class F>
  void guarded(const Component* c, const char* hook, F&& fn) {
    try {
      fn();
    } catch (...) {
      reportError(c, hook, std::current_exception());
    }
  }
  /// Logs an error raised inside a component's callback.
  void reportError(const Component* c, const char* hook, std::exception_ptr e);

  // Services that take part in the frame, and typed singletons of platform modules.
  void addSystem(FrameSystem* s) { systems_.push_back(s); }
  void removeSystem(FrameSystem* s);
  const std::vector<FrameSystem*>& systems() const { return systems_; }
  /// A platform service of type T registered with setService, or nullptr.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void setService(T* s) {
    if (s) services_[std::type_index(typeid(T))] = s;
    else services_.erase(std::type_index(typeid(T)));
  }

  /// One watcher of transform writes at a time (replay digests); nullptr removes it.
  void setTransformWatcher(TransformWatcher* w) { transformWatcher_ = w; }
  TransformWatcher* transformWatcher() const { return transformWatcher_; }
  /// Objects created so far; the next one's serial is one more.
  uint64_t objectsCreated() const { return nextSerial_; }
  /// Every live object (not yet destroyed), in no promised order.
  std::vector<SceneObject*> liveObjects() const;

  /// Authoring mode: only components that run in authoring get hooks, and "application is playing" is false.
  bool authoring() const { return authoring_; }
  void setAuthoring(bool on) { authoring_ = on; }

  // Used by SceneObject, Component and Transform.
  void componentAdded(Component& c);
  void setEnabled(Component& c, bool on);
  void activationChanged(SceneObject& obj);
  void repeatEvery(Component& owner, float delay, float interval, std::function<void()> fn);
  void cancelRepeating(const Component& owner);

 private:
  bool hooksAllowed(const Component& c) const { return !authoring_ || c.runsInAuthoring(); }
  void create(Component& c);
  void enable(Component& c);
  void disable(Component& c);
  void refreshSubtree(SceneObject& obj, bool parentActive, std::vector<Component*>& nowActive,
                      std::vector<Component*>& nowInactive);
  void destroyComponentInternal(Component& c);
  void destroyObjectInternal(SceneObject& obj);
  void runRepeats();
  void compact();

  struct Repeat {
    Component* owner;
    std::shared_ptr<LifeState> life;
    double next;
    float interval;
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct TimedDestroy {
    Ref<SceneObject> target;
    double due;
  };

  Clock clock_;
  SequenceScheduler sequences_;
  RandomGenerator random_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Component*> dispatch_;
  size_t deadInDispatch_ = 0;
  std::vector<Ref<SceneObject>> endOfFrameObjects_;
  std::vector<Ref<Component>> endOfFrameComponents_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Repeat> repeats_;
  std::vector<Component*> pendingCreated_;
  int batchDepth_ = 0;
  uint64_t nextSerial_ = 0;
  TransformWatcher* transformWatcher_ = nullptr;
  int creationScene_ = 0;
  bool authoring_ = false;
  std::vector<FrameSystem*> systems_;
  std::unordered_map<std::type_index, void*> services_;
};

// Free functions for game code: they act on the current runtime.
SceneObject& createObject(std::string name, Transform* parent = nullptr);
void destroyNow(SceneObject& obj);
void destroyAtEndOfFrame(SceneObject& obj);
void destroyAtEndOfFrame(Component& c);
void destroyAfter(SceneObject& obj, float seconds);
void keepAcrossSceneLoads(SceneObject& obj);
SceneObject* findActiveByTag(const std::string& tag);
/// False in the authoring host.
bool applicationIsPlaying();

}  // namespace sky
