// Runtime's objects: creation, activation, the created/enabled/disabled hooks, destruction and lookups.
#include "platform/core/Runtime.h"

#include <algorithm>

namespace sky {

// A new object starts as an active root in the current creation scene. With a parent, it takes
// over the parent's scene and its active state in the hierarchy, which is correct because its own
// active flag starts out true.
SceneObject& Runtime::createObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& ref = *obj;
  ref.serial_ = ++nextSerial_;
  ref.sceneId_ = creationScene_;
  // Must equal the object's position in the list, since destroyNow uses it to find the storage to
  // move out.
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

// Registers the component in the dispatch list and all three hook lists, then delivers onCreated
// and onEnabled at once if its object is active. Inside a batch, both hooks wait for endBatch.
void Runtime::componentAdded(Component& c) {
  c.dispatchIndex_ = static_cast<long>(dispatch_.size());
  c.addedSerial_ = ++componentsAdded_;
  dispatch_.push_back(&c);
  for (int h = 0; h < 3; ++h) {
    c.hookSlot_[h] = static_cast<long>(hooks_[h].items.size());
    // The entry starts with its run flag off, so no frame hook reaches the component until
    // syncHooks turns it on.
    hooks_[h].items.push_back({&c, false});
  }
  if (batchDepth_ > 0) {
    pendingCreated_.push_back(&c);
    return;
  }
  if (c.object().activeInHierarchy()) {
    create(c);
    // Checked again after create, because onCreated may have disabled, deactivated or destroyed
    // the component. A disabled component on an active object still gets onCreated, only not
    // onEnabled.
    if (c.enabled_ && !c.destroyed_ && c.object().activeInHierarchy()) enable(c);
  }
}

void Runtime::create(Component& c) {
  // When hooks are not allowed, created_ stays false, so a later call can still deliver onCreated.
  if (c.created_ || c.destroyed_ || !hooksAllowed(c)) return;
  c.created_ = true;
  guarded(&c, "onCreated", [&] { c.onCreated(); });
}

void Runtime::enable(Component& c) {
  // Needs onCreated to have been delivered first. The enabledDelivered_ flag pairs this with
  // disable, so repeated calls in one direction deliver nothing.
  if (c.enabledDelivered_ || c.destroyed_ || !c.created_) return;
  c.enabledDelivered_ = true;
  // A component that is disabled and enabled again before its first frame is still waiting, so it
  // is not queued twice.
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
  // Batches nest, and only the outermost end delivers. An end without a begin is ignored.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> pending;
  // The depth is already zero here, so components added by the hooks below get theirs directly and
  // do not join this list.
  pending.swap(pendingCreated_);
  std::vector<std::shared_ptr<LifeState>> lives;
  lives.reserve(pending.size());
  // The life states are held separately because a hook may destroy a later component in the list,
  // and its pointer must then not be followed.
  for (Component* c : pending) lives.push_back(c->lifeState());
  // Two passes, so the batch's onCreated calls are finished before its first onEnabled, and
  // components can rely on each other there.
  for (size_t i = 0; i < pending.size(); ++i)
    if (lives[i]->alive && pending[i]->object().activeInHierarchy()) create(*pending[i]);
  for (size_t i = 0; i < pending.size(); ++i)
    if (lives[i]->alive && pending[i]->activeAndEnabled()) enable(*pending[i]);
}

void Runtime::setEnabled(Component& c, bool on) {
  c.enabled_ = on;
  // Done before the early return, so the cached flags are also updated while the object is
  // inactive.
  syncHooks(c);
  if (!c.object().activeInHierarchy() || c.destroyed_) return;
  if (on) {
    create(c);
    enable(c);
  } else {
    disable(c);
  }
}

// Recomputes the active state from the top down and only collects the components whose state
// changed. No hook runs during the walk, so the hooks later see a subtree that is fully updated.
void Runtime::refreshSubtree(SceneObject& obj, bool parentActive, std::vector<Component*>& nowActive,
                             std::vector<Component*>& nowInactive) {
  bool active = parentActive && obj.activeSelf_ && !obj.destroyed_;
  if (active != obj.activeInHierarchy_) {
    obj.activeInHierarchy_ = active;
    for (auto& c : obj.components_)
      if (c.get() != obj.transform_) {
        syncHooks(*c);
        (active ? nowActive : nowInactive).push_back(c.get());
      }
  }
  for (Transform* ch : obj.transform_->children_) refreshSubtree(ch->object(), active, nowActive, nowInactive);
}

void Runtime::activationChanged(SceneObject& obj) {
  Transform* p = obj.transform_->parent_;
  bool parentActive = !p || p->object().activeInHierarchy_;
  std::vector<Component*> on, off;
  refreshSubtree(obj, parentActive, on, off);
  // Everything switched off is handled before anything is switched on. Sequences are stopped even
  // for disabled components, which get no onDisabled.
  for (Component* c : off) {
    sequences_.stopOwnedBy(c);
    if (c->enabled_) disable(*c);
  }
  if (batchDepth_ > 0) return;  // the batch delivers created and enabled hooks itself
  for (Component* c : on) {
    // An earlier hook in this loop may have destroyed this component or deactivated its object.
    if (c->destroyed_ || !c->object().activeInHierarchy_) continue;
    create(*c);
    if (c->enabled_ && c->object().activeInHierarchy_) enable(*c);
  }
}

// The hooks run while the component still counts as alive, onDisabled before onDestroyed. Only
// then is it marked dead and taken out of the hook and dispatch lists.
void Runtime::destroyComponentInternal(Component& c) {
  if (c.destroyed_) return;
  if (c.enabled_) disable(c);
  sequences_.stopOwnedBy(&c);
  cancelRepeating(c);
  // A component that never got onCreated, for example on an object that was never active, gets no
  // onDestroyed either.
  if (c.created_) guarded(&c, "onDestroyed", [&] { c.onDestroyed(); });
  c.destroyed_ = true;
  c.life_->alive = false;
  for (int h = 0; h < 3; ++h) leaveHookList(static_cast<Hook>(h), c);
  if (c.dispatchIndex_ >= 0 && static_cast<size_t>(c.dispatchIndex_) < dispatch_.size() &&
      dispatch_[static_cast<size_t>(c.dispatchIndex_)] == &c) {
    // Leaves a hole so that the other components' dispatch indices stay valid. compact closes it.
    dispatch_[static_cast<size_t>(c.dispatchIndex_)] = nullptr;
    ++deadInDispatch_;
  }
}

void Runtime::destroyObjectInternal(SceneObject& obj) {
  if (obj.destroyed_) return;
  // Set first, so a hook that destroys the same object again returns at once.
  obj.destroyed_ = true;
  dying_.push_back(&obj);
  // Children first see their parent going; copy, since hooks may re-parent.
  std::vector<Transform*> kids = obj.transform_->children_;
  for (Transform* k : kids) destroyObjectInternal(k->object());
  for (auto& c : obj.components_)
    if (c.get() != obj.transform_) destroyComponentInternal(*c);
  // The Transform is marked last and without hooks, so the components' onDestroyed can still use
  // it.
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
  // If a hook of object A destroys object B, the depth goes from 1 to 2 and back to 1, so B's call
  // returns here and A's call moves both.
  if (--destroyDepth_ > 0) return;  // the outermost destruction moves everything its hooks destroyed
  // Move the dead objects' storage to the graveyard; it is freed at the end of the frame.
  for (SceneObject* o : dying_) {
    o->transform_->children_.clear();
    o->transform_->parent_ = nullptr;
    // Moving leaves a null in the list, so the slots of the other objects stay correct.
    deadObjects_.push_back(std::move(objects_[o->slot_]));
    ++objectHoles_;
  }
  dying_.clear();
  // Needs more than 64 holes making up over half of the list: 65 of 129 slots are closed up, 65 of
  // 130 are not.
  if (objectHoles_ > 64 && objectHoles_ * 2 > objects_.size()) closeObjectHoles();
}

void Runtime::releaseDestroyed() {
  // An open batch still holds raw pointers in pendingCreated_, which endBatch will read, so
  // nothing is freed here until it ends.
  if (batchDepth_ > 0) return;
  std::erase_if(toStart_, [](Component* c) {
    if (!c->destroyed_) return false;
    c->awaitingStart_ = false;
    return true;
  });
  deadObjects_.clear();
  deadComponents_.clear();
}

void Runtime::closeObjectHoles() {
  std::erase(objects_, nullptr);
  // The slots must be rewritten after the shift, or destroyNow would move out the wrong object.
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
      // The storage is kept for now, because the call may come from one of the component's own
      // methods.
      deadComponents_.push_back(std::move(*i));
      v.erase(i);
      break;
    }
}

void Runtime::destroyAtEndOfFrame(SceneObject& obj) { endOfFrameObjects_.emplace_back(obj); }
void Runtime::destroyAtEndOfFrame(Component& c) { endOfFrameComponents_.emplace_back(c); }

void Runtime::destroyAfter(SceneObject& obj, float seconds) {
  // Zero or negative seconds means the end of the current frame. Otherwise, 2 seconds asked for at
  // time 5 are due at 7 and are carried out by the first runEndOfFrame from then on.
  if (seconds <= 0) return destroyAtEndOfFrame(obj);
  timedDestroys_.push_back({Ref<SceneObject>(obj), clock_.time + seconds});
}

void Runtime::keepAcrossSceneLoads(SceneObject& obj) {
  // Made a root first, keeping its world placement, so it no longer hangs below an object that
  // belongs to a scene.
  if (obj.transform_->parent_) obj.transform_->setParent(nullptr, true);
  std::vector<SceneObject*> stack{&obj};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // The whole subtree is marked, inactive children included.
    o->sceneId_ = -1;
    for (Transform* c : o->transform_->children_) stack.push_back(&c->object());
  }
}

// The list keeps creation order, so among several matches the oldest active object is returned.
// Null entries are holes left by destruction.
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

// An object whose destruction is still under way counts until destroyNow has moved its storage
// out.
size_t Runtime::objectCount() const { return objects_.size() - objectHoles_; }

std::vector<SceneObject*> Runtime::liveObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o && !o->destroyed_) out.push_back(o.get());
  return out;
}

std::vector<Component*> Runtime::componentsAddedSince(uint64_t serial) const {
  // The dispatch list is in creation order: walk back from its end to the first older one.
  size_t first = dispatch_.size();
  while (first > 0) {
    const Component* c = dispatch_[first - 1];
    // Holes carry no serial, so the walk passes over them. For serials 3, 4, hole, 6 and an
    // argument of 4, it stops at 4 and returns only the component with 6.
    if (c && c->addedSerial_ <= serial) break;
    --first;
  }
  std::vector<Component*> out;
  for (size_t i = first; i < dispatch_.size(); ++i)
    if (Component* c = dispatch_[i]; c && !c->destroyed_) out.push_back(c);
  return out;
}

// Returns a copy, so callers can run hooks that add or destroy components while they loop over it.
std::vector<Component*> Runtime::liveComponents() const {
  std::vector<Component*> out;
  for (Component* c : dispatch_)
    if (c && !c->destroyed_) out.push_back(c);
  return out;
}

}  // namespace sky
