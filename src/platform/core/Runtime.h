// Runtime: every live object of the loaded scenes, the clock, the sequence scheduler and the frame phases.
#pragma once
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Errors.h"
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
  /// Components added so far; the next one's serial is one more.
  uint64_t componentsAdded() const { return componentsAdded_; }
  /// The live components added after `componentsAdded()` answered `serial`, in creation order: a
  /// caller that follows a kind of component looks at what is new, not at every component each frame.
  std::vector<Component*> componentsAddedSince(uint64_t serial) const;
  /// The first live component of type T (in creation order) whose object is active, or nullptr.
  template <class T>
  T* firstActive() const {
    for (Component* c : liveComponents())
      if (auto* t = dynamic_cast<T*>(c); t && t->object().activeInHierarchy()) return t;
    return nullptr;
  }
  /// New objects go to this scene id.
  void setCreationScene(int id) { creationScene_ = id; }
  int creationScene() const { return creationScene_; }

  /// Frees the storage of what has been destroyed now instead of at the end of the frame, so what is
  /// created next reuses it. Only for a caller with no hook, sequence or callback of a component on
  /// the stack (a frame system between phases); nothing inside a batch.
  void releaseDestroyed();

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
  /// Told of each error a callback raised, after it is logged: where (the object) and what.
  std::function<void(const std::string& where, const std::string& message)> errorObserver;

  // Services: the platform modules a host installs, each found by its type.
  /// Makes a T from this runtime and `args` (or from `args` alone when T does not take the runtime) and
  /// installs it.
  template <class T, class... A>
    requires std::constructible_from<T, Runtime&, A...> || std::constructible_from<T, A...>
  T& install(A&&... args) {
    if constexpr (std::constructible_from<T, Runtime&, A...>)
      return install(std::make_unique<T>(*this, std::forward<A>(args)...));
    else
      return install(std::make_unique<T>(std::forward<A>(args)...));
  }
  /// Installs `service` as the T every lookup finds; the runtime keeps it. A frame system takes part in
  /// the frame from now on, after those installed before it. A second T replaces the first in lookups
  /// and in the frame (the runtime still keeps the first). Services go down last installed first, before
  /// the objects. No service is an ArgumentError.
  template <class T>
  T& install(std::unique_ptr<T> service) {
    if (!service) throwNoService(typeid(T));
    T& s = *service;
    FrameSystem* system = nullptr;
    if constexpr (std::is_polymorphic_v<T>) system = dynamic_cast<FrameSystem*>(&s);
    adopt(typeid(T), &s, std::shared_ptr<void>(std::move(service)), system);
    return s;
  }
  /// Lets lookups of T find `part`, which the caller keeps alive (a window's surface, the content
  /// library in use) until the services go down or it is withdrawn; it replaces an earlier part.
  template <class T>
  void provide(T& part) {
    provideAt(typeid(T), &part);
  }
  /// Ends what `provide(part)` began, when the part goes before the runtime.
  template <class T>
  void withdraw(T& part) {
    withdrawAt(typeid(T), &part);
  }
  /// The installed T; MissingObjectError "No <T> is installed in the running host." when there is none.
  template <class T>
  T& require() const {
    if (T* s = service<T>()) return *s;
    throwNotInstalled(typeid(T));
  }
  /// The installed T, or nullptr.
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// Takes every service down, last installed first (the host does it while its input still exists).
  void uninstallServices();
  /// The frame systems among the services, in install order.
  const std::vector<FrameSystem*>& systems() const { return systems_; }

  /// One watcher of transform writes at a time (replay digests); nullptr removes it.
  void setTransformWatcher(TransformWatcher* w) { transformWatcher_ = w; }
  TransformWatcher* transformWatcher() const { return transformWatcher_; }
  /// Objects created so far; the next one's serial is one more.
  uint64_t objectsCreated() const { return nextSerial_; }
  /// Every live object (not yet destroyed), in no promised order.
  std::vector<SceneObject*> liveObjects() const;

  /// Authoring mode: only components that run in authoring get hooks, and "application is playing" is false.
  bool authoring() const { return authoring_; }
  void setAuthoring(bool on);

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

  // Components that may override a per-frame, late or physics-step hook, in creation order. One
  // found not to override it leaves the list, so a phase visits only those that do. Each entry
  // mirrors whether its component gets the hook now (started, enabled, its object active, allowed
  // in this mode), kept in step with every change of those, so a phase reads only this array.
  struct HookEntry {
    Component* c;
    bool run;
  };
  struct HookList {
    std::vector<HookEntry> items;
    size_t holes = 0;
  };
  enum Hook { FrameHook, LateFrameHook, PhysicsStepHook };
  template <class Call>
  void runHook(Hook h, unsigned char unusedBit, const char* name, Call call);
  void leaveHookList(Hook h, Component& c);
  bool getsHooks(const Component& c) const { return c.started_ && c.activeAndEnabled() && hooksAllowed(c); }
  void syncHooks(Component& c);
  void startPending();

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
  // Live objects in creation order; a destroyed one leaves a hole, closed in bulk, so destroying
  // a whole scene costs its size, not its size times the number of roots.
  std::vector<std::unique_ptr<SceneObject>> objects_;
  size_t objectHoles_ = 0;
  std::vector<SceneObject*> dying_;  // marked by the destruction in progress
  int destroyDepth_ = 0;
  void closeObjectHoles();
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Component*> dispatch_;
  size_t deadInDispatch_ = 0;
  HookList hooks_[3];
  std::vector<Component*> toStart_;  // enabled since the last frame, not yet given onFirstFrame
  std::vector<Ref<SceneObject>> endOfFrameObjects_;
  std::vector<Ref<Component>> endOfFrameComponents_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Repeat> repeats_;
  std::vector<Component*> pendingCreated_;
  int batchDepth_ = 0;
  uint64_t nextSerial_ = 0;
  uint64_t componentsAdded_ = 0;
  TransformWatcher* transformWatcher_ = nullptr;
  int creationScene_ = 0;
  bool authoring_ = false;
  struct Installed {
    std::type_index type;
    void* address;
    std::shared_ptr<void> owner;  // empty for a provided part
    FrameSystem* system;
  };
  void adopt(std::type_index type, void* address, std::shared_ptr<void> owner, FrameSystem* system);
  void provideAt(std::type_index type, void* address);
  void withdrawAt(std::type_index type, void* address);
  [[noreturn]] static void throwNotInstalled(std::type_index type);
  [[noreturn]] static void throwNoService(std::type_index type);

  std::vector<FrameSystem*> systems_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<Installed> installed_;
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
