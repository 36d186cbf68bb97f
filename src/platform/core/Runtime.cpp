#include "platform/core/Runtime.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>

#include "platform/core/Log.h"

namespace sky {
namespace {
Runtime* currentRuntime = nullptr;

// "PhysicsWorld" for sky::PhysicsWorld: the name a service's errors use.
std::string serviceName(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (name.rfind("sky::", 0) == 0) name.erase(0, 5);
  return name;
}

std::string what(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

Runtime::Runtime() {
  sequences_.setErrorHandler([this](const void* owner, std::exception_ptr e) {
    reportError(static_cast<const Component*>(owner), "sequence step", e);
  });
  makeCurrent();
}

Runtime::~Runtime() {
  uninstallServices();
  // Tear down without hooks: the game is gone.
  for (auto& o : objects_) {
    if (!o) continue;
    o->destroyed_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
  if (currentRuntime == this) {
    currentRuntime = nullptr;
    Time::setClock(nullptr);
    Random::setGenerator(nullptr);
  }
}

Runtime& Runtime::current() {
  if (!currentRuntime) throw MissingObjectError("No runtime is running.");
  return *currentRuntime;
}

bool Runtime::hasCurrent() { return currentRuntime != nullptr; }

void Runtime::makeCurrent() {
  currentRuntime = this;
  Time::setClock(&clock_);
  Random::setGenerator(&random_);
}

void Runtime::reportError(const Component* c, const char* hook, std::exception_ptr e) {
  std::string where = c ? c->describe() : std::string("a sequence");
  const std::string message = what(e);
  Log::error("Error in " + std::string(hook) + " of " + where + ": " + message);
  if (errorObserver) errorObserver(where, message);
}


// ---- objects ---------------------------------------------------------------------------------

SceneObject& Runtime::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& ref = *obj;
  ref.serial_ = ++nextSerial_;
  ref.sceneId_ = creationScene_;
  ref.slot_ = objects_.size();
  objects_.push_back(std::move(obj));
  if (parent) {
    ref.transform_->parent_ = parent;
    parent->children_.push_back(ref.transform_);
    ref.sceneId_ = parent->object().sceneId_;
    ref.activeInHierarchy_ = parent->object().activeInHierarchy_;
  }
  return ref;
}

void Runtime::componentAdded(Component& c) {
  c.dispatchIndex_ = static_cast<long>(dispatch_.size());
  dispatch_.push_back(&c);
  for (int h = 0; h < 3; ++h) {
    c.hookSlot_[h] = static_cast<long>(hooks_[h].items.size());
    hooks_[h].items.push_back(&c);
  }
  if (batchDepth_ > 0) {
    pendingCreated_.push_back(&c);
    return;
  }
  if (c.object().activeInHierarchy()) {
    create(c);
    if (c.enabled_ && !c.destroyed_ && c.object().activeInHierarchy()) enable(c);
  }
}

void Runtime::create(Component& c) {
  if (c.created_ || c.destroyed_ || !hooksAllowed(c)) return;
  c.created_ = true;
  guarded(&c, "onCreated", [&] { c.onCreated(); });
}

void Runtime::enable(Component& c) {
  if (c.enabledDelivered_ || c.destroyed_ || !c.created_) return;
  c.enabledDelivered_ = true;
  if (!c.started_ && !c.awaitingStart_) {
    c.awaitingStart_ = true;
    toStart_.push_back(&c);
  }
  guarded(&c, "onEnabled", [&] { c.onEnabled(); });
}

void Runtime::disable(Component& c) {
  if (!c.enabledDelivered_) return;
  c.enabledDelivered_ = false;
  guarded(&c, "onDisabled", [&] { c.onDisabled(); });
}

void Runtime::beginBatch() { ++batchDepth_; }

void Runtime::endBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(pendingCreated_);
  std::vector<std::shared_ptr<LifeState>> lives;
  lives.reserve(pending.size());
  for (Component* c : pending) lives.push_back(c->lifeState());
  for (size_t i = 0; i < pending.size(); ++i)
    if (lives[i]->alive && pending[i]->object().activeInHierarchy()) create(*pending[i]);
  for (size_t i = 0; i < pending.size(); ++i)
    if (lives[i]->alive && pending[i]->activeAndEnabled()) enable(*pending[i]);
}

void Runtime::setEnabled(Component& c, bool on) {
  c.enabled_ = on;
  if (!c.object().activeInHierarchy() || c.destroyed_) return;
  if (on) {
    create(c);
    enable(c);
  } else {
    disable(c);
  }
}

void Runtime::refreshSubtree(SceneObject& obj, bool parentActive, std::vector<Component*>& nowActive,
                             std::vector<Component*>& nowInactive) {
  bool active = parentActive && obj.activeSelf_ && !obj.destroyed_;
  if (active != obj.activeInHierarchy_) {
    obj.activeInHierarchy_ = active;
    for (auto& c : obj.components_)
      if (c.get() != obj.transform_) (active ? nowActive : nowInactive).push_back(c.get());
  }
  for (Transform* ch : obj.transform_->children_) refreshSubtree(ch->object(), active, nowActive, nowInactive);
}

void Runtime::activationChanged(SceneObject& obj) {
  Transform* p = obj.transform_->parent_;
  bool parentActive = !p || p->object().activeInHierarchy_;
  std::vector<Component*> on, off;
  refreshSubtree(obj, parentActive, on, off);
  for (Component* c : off) {
    sequences_.stopOwnedBy(c);
    if (c->enabled_) disable(*c);
  }
  if (batchDepth_ > 0) return;  // the batch delivers created and enabled hooks itself
  for (Component* c : on) {
    if (c->destroyed_ || !c->object().activeInHierarchy_) continue;
    create(*c);
    if (c->enabled_ && c->object().activeInHierarchy_) enable(*c);
  }
}

void Runtime::destroyComponentInternal(Component& c) {
  if (c.destroyed_) return;
  if (c.enabled_) disable(c);
  sequences_.stopOwnedBy(&c);
  cancelRepeating(c);
  if (c.created_) guarded(&c, "onDestroyed", [&] { c.onDestroyed(); });
  c.destroyed_ = true;
  c.life_->alive = false;
  for (int h = 0; h < 3; ++h) leaveHookList(static_cast<Hook>(h), c);
  if (c.dispatchIndex_ >= 0 && static_cast<size_t>(c.dispatchIndex_) < dispatch_.size() &&
      dispatch_[static_cast<size_t>(c.dispatchIndex_)] == &c) {
    dispatch_[static_cast<size_t>(c.dispatchIndex_)] = nullptr;
    ++deadInDispatch_;
  }
}

void Runtime::destroyObjectInternal(SceneObject& obj) {
  if (obj.destroyed_) return;
  obj.destroyed_ = true;
  dying_.push_back(&obj);
  // Children first see their parent going; copy, since hooks may re-parent.
  std::vector<Transform*> kids = obj.transform_->children_;
  for (Transform* k : kids) destroyObjectInternal(k->object());
  for (auto& c : obj.components_)
    if (c.get() != obj.transform_) destroyComponentInternal(*c);
  obj.transform_->destroyed_ = true;
  obj.transform_->life_->alive = false;
  obj.life_->alive = false;
  obj.activeInHierarchy_ = false;
}

void Runtime::destroyNow(SceneObject& obj) {
  if (obj.destroyed_) return;
  ++destroyDepth_;
  destroyObjectInternal(obj);
  obj.transform_->detachFromParent();
  if (--destroyDepth_ > 0) return;  // the outermost destruction moves everything its hooks destroyed
  // Move the dead objects' storage to the graveyard; it is freed at the end of the frame.
  for (SceneObject* o : dying_) {
    o->transform_->children_.clear();
    o->transform_->parent_ = nullptr;
    deadObjects_.push_back(std::move(objects_[o->slot_]));
    ++objectHoles_;
  }
  dying_.clear();
  if (objectHoles_ > 64 && objectHoles_ * 2 > objects_.size()) closeObjectHoles();
}

void Runtime::closeObjectHoles() {
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
  objectHoles_ = 0;
}

void Runtime::destroyNow(Component& c) {
  if (&c == &c.object().transform())
    throw ArgumentError("A Transform cannot be removed from '" + c.object().name() + "'.");
  if (c.destroyed_) return;
  destroyComponentInternal(c);
  auto& v = c.object().components_;
  for (auto i = v.begin(); i != v.end(); ++i)
    if (i->get() == &c) {
      deadComponents_.push_back(std::move(*i));
      v.erase(i);
      break;
    }
}

void Runtime::destroyAtEndOfFrame(SceneObject& obj) { endOfFrameObjects_.emplace_back(obj); }
void Runtime::destroyAtEndOfFrame(Component& c) { endOfFrameComponents_.emplace_back(c); }

void Runtime::destroyAfter(SceneObject& obj, float seconds) {
  if (seconds <= 0) return destroyAtEndOfFrame(obj);
  timedDestroys_.push_back({Ref<SceneObject>(obj), clock_.time + seconds});
}

void Runtime::keepAcrossSceneLoads(SceneObject& obj) {
  if (obj.transform_->parent_) obj.transform_->setParent(nullptr, true);
  std::vector<SceneObject*> stack{&obj};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneId_ = -1;
    for (Transform* c : o->transform_->children_) stack.push_back(&c->object());
  }
}

SceneObject* Runtime::findActiveByTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Runtime::findAllActiveByTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

SceneObject* Runtime::findByName(const std::string& name) const {
  for (auto& o : objects_)
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Runtime::rootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o && !o->destroyed_ && !o->transform_->parent_) out.push_back(o.get());
  return out;
}

size_t Runtime::objectCount() const { return objects_.size() - objectHoles_; }

std::vector<SceneObject*> Runtime::liveObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o && !o->destroyed_) out.push_back(o.get());
  return out;
}

std::vector<Component*> Runtime::liveComponents() const {
  std::vector<Component*> out;
  for (Component* c : dispatch_)
    if (c && !c->destroyed_) out.push_back(c);
  return out;
}

// ---- repeating calls -------------------------------------------------------------------------

void Runtime::repeatEvery(Component& owner, float delay, float interval, std::function<void()> fn) {
  owner.repeating_ = true;
  repeats_.push_back({&owner, owner.lifeState(), clock_.time + delay, interval, std::move(fn)});
}

void Runtime::cancelRepeating(const Component& owner) {
  if (!owner.repeating_) return;
  for (auto& r : repeats_)
    if (r.owner == &owner) r.cancelled = true;
}

void Runtime::runRepeats() {
  size_t n = repeats_.size();
  for (size_t i = 0; i < n; ++i) {
    if (repeats_[i].cancelled || !repeats_[i].life->alive) continue;
    if (clock_.time + 1e-6 < repeats_[i].next) continue;
    Component* owner = repeats_[i].owner;
    std::function<void()> fn = repeats_[i].fn;  // the call may add repeats
    if (repeats_[i].interval > 0) repeats_[i].next += repeats_[i].interval;
    else repeats_[i].cancelled = true;
    if (owner->activeAndEnabled() || owner->object().activeInHierarchy()) guarded(owner, "repeating call", fn);
  }
  std::erase_if(repeats_, [](const Repeat& r) { return r.cancelled || !r.life->alive; });
}

// ---- frame phases ----------------------------------------------------------------------------

void Runtime::leaveHookList(Hook h, Component& c) {
  long& slot = c.hookSlot_[h];
  if (slot < 0) return;
  hooks_[h].items[static_cast<size_t>(slot)] = nullptr;
  ++hooks_[h].holes;
  slot = -1;
}

template <class Call>
void Runtime::runHook(Hook h, unsigned char unusedBit, const char* name, Call call) {
  // Components added while it runs wait for the next pass.
  std::vector<Component*>& items = hooks_[h].items;
  size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (!c || !c->started_ || !c->activeAndEnabled() || !hooksAllowed(*c)) continue;
    guarded(c, name, [c, &call] { call(*c); });
    // The base hook marks itself unused: this type does not override it.
    if ((c->unusedHooks_ & unusedBit) && items[i] == c) leaveHookList(h, *c);
  }
}

void Runtime::runPhysicsStepHooks() {
  clock_.inFixedStep = true;
  runHook(PhysicsStepHook, Component::kPhysicsStepHook, "onPhysicsStep", [](Component& c) { c.onPhysicsStep(); });
  clock_.inFixedStep = false;
}

// onFirstFrame for the components enabled since the last frame, in creation order.
void Runtime::startPending() {
  const long before = static_cast<long>(dispatch_.size());
  for (int round = 0; round < 8 && !toStart_.empty(); ++round) {
    std::vector<Component*> batch;
    batch.swap(toStart_);
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->dispatchIndex_ < b->dispatchIndex_; });
    for (Component* c : batch) {
      c->awaitingStart_ = false;
      if (c->started_ || c->destroyed_ || !c->created_ || !c->activeAndEnabled()) continue;
      if (!hooksAllowed(*c)) {
        c->awaitingStart_ = true;
        toStart_.push_back(c);
        continue;
      }
      c->started_ = true;
      guarded(c, "onFirstFrame", [c] { c->onFirstFrame(); });
    }
    // Components enabled by those calls start in this frame too when they were created before it
    // began; newer ones start in the next frame.
    bool more = false;
    for (Component* c : toStart_)
      if (c->dispatchIndex_ < before && hooksAllowed(*c) && !c->started_) more = true;
    if (!more) break;
  }
}

void Runtime::runFrameHooks() {
  startPending();
  runHook(FrameHook, Component::kFrameHook, "onFrame", [](Component& c) { c.onFrame(); });
  runRepeats();
}

void Runtime::runLateFrameHooks() {
  runHook(LateFrameHook, Component::kLateFrameHook, "onLateFrame", [](Component& c) { c.onLateFrame(); });
}

void Runtime::runEndOfFrame() {
  sequences_.resumeEndOfFrame();
  for (auto& t : timedDestroys_)
    if (t.target && clock_.time + 1e-6 >= t.due) endOfFrameObjects_.push_back(t.target);
  std::erase_if(timedDestroys_, [this](const TimedDestroy& t) { return !t.target || clock_.time + 1e-6 >= t.due; });
  auto comps = std::move(endOfFrameComponents_);
  endOfFrameComponents_.clear();
  for (auto& c : comps)
    if (Component* p = c.tryGet()) destroyNow(*p);
  auto objs = std::move(endOfFrameObjects_);
  endOfFrameObjects_.clear();
  for (auto& o : objs)
    if (SceneObject* p = o.tryGet()) destroyNow(*p);
  compact();
}

void Runtime::compact() {
  std::erase_if(toStart_, [](Component* c) {
    if (!c->destroyed_) return false;
    c->awaitingStart_ = false;
    return true;
  });
  for (HookList& list : hooks_) {
    if (list.holes <= 64 || list.holes * 4 <= list.items.size()) continue;
    std::erase(list.items, nullptr);
    for (size_t i = 0; i < list.items.size(); ++i)
      list.items[i]->hookSlot_[&list - hooks_] = static_cast<long>(i);
    list.holes = 0;
  }
  deadObjects_.clear();
  deadComponents_.clear();
  if (deadInDispatch_ > 64 && deadInDispatch_ * 4 > dispatch_.size()) {
    std::erase(dispatch_, nullptr);
    for (size_t i = 0; i < dispatch_.size(); ++i) dispatch_[i]->dispatchIndex_ = static_cast<long>(i);
    deadInDispatch_ = 0;
  }
}

void Runtime::deliverPaused(bool paused) {
  clock_.paused = paused;
  for (Component* c : liveComponents())
    if (c->activeAndEnabled() && hooksAllowed(*c))
      guarded(c, "onApplicationPaused", [c, paused] { c->onApplicationPaused(paused); });
}

void Runtime::deliverFocus(bool focused) {
  for (Component* c : liveComponents())
    if (c->activeAndEnabled() && hooksAllowed(*c))
      guarded(c, "onFocusChanged", [c, focused] { c->onFocusChanged(focused); });
}

void Runtime::deliverQuitting() {
  for (Component* c : liveComponents())
    if (c->activeAndEnabled() && hooksAllowed(*c)) guarded(c, "onQuitting", [c] { c->onQuitting(); });
}

// ---- services --------------------------------------------------------------------------------

void Runtime::adopt(std::type_index type, void* address, std::shared_ptr<void> owner, FrameSystem* system) {
  if (auto it = services_.find(type); it != services_.end())
    for (Installed& earlier : installed_)
      if (earlier.type == type && earlier.address == it->second && earlier.system) {
        std::erase(systems_, earlier.system);
        earlier.system = nullptr;
      }
  services_[type] = address;
  if (system) systems_.push_back(system);
  installed_.push_back({type, address, std::move(owner), system});
}

void Runtime::provideAt(std::type_index type, void* address) {
  services_[type] = address;
  installed_.push_back({type, address, nullptr, nullptr});
}

void Runtime::withdrawAt(std::type_index type, void* address) {
  if (auto it = services_.find(type); it != services_.end() && it->second == address) services_.erase(it);
  std::erase_if(installed_, [&](const Installed& i) { return !i.owner && i.type == type && i.address == address; });
}

void Runtime::uninstallServices() {
  while (!installed_.empty()) {
    Installed last = std::move(installed_.back());
    installed_.pop_back();
    if (last.system) std::erase(systems_, last.system);
    if (auto it = services_.find(last.type); it != services_.end() && it->second == last.address) services_.erase(it);
    last.owner.reset();  // the service's destructor runs with everything installed before it still there
  }
}

void Runtime::throwNotInstalled(std::type_index type) {
  throw MissingObjectError("No " + serviceName(type) + " is installed in the running host.");
}

void Runtime::throwNoService(std::type_index type) {
  throw ArgumentError("Installing " + serviceName(type) + ": no service was given.");
}

// ---- free functions --------------------------------------------------------------------------

SceneObject& createObject(std::string name, Transform* parent) {
  return Runtime::current().createObject(std::move(name), parent);
}
void destroyNow(SceneObject& obj) { obj.runtime().destroyNow(obj); }
void destroyAtEndOfFrame(SceneObject& obj) { obj.runtime().destroyAtEndOfFrame(obj); }
void destroyAtEndOfFrame(Component& c) { c.object().runtime().destroyAtEndOfFrame(c); }
void destroyAfter(SceneObject& obj, float seconds) { obj.runtime().destroyAfter(obj, seconds); }
void keepAcrossSceneLoads(SceneObject& obj) { obj.runtime().keepAcrossSceneLoads(obj); }
SceneObject* findActiveByTag(const std::string& tag) { return Runtime::current().findActiveByTag(tag); }
bool applicationIsPlaying() { return !Runtime::hasCurrent() || !Runtime::current().authoring(); }

}  // namespace sky
