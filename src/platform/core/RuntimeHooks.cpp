// Runtime's frame phases: the per-frame, late and physics-step hooks, first frames, repeating calls,
// end-of-frame destruction and the application events.
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>

namespace sky {

// ---- repeating calls -------------------------------------------------------------------------

void Runtime::repeatEvery(Component& owner, float delay, float interval, std::function<void()> fn) {
  // The flag lets cancelRepeating skip its scan for owners that never asked for a repeat.
  owner.repeating_ = true;
  // The entry keeps the owner's life state, so runRepeats can tell that the owner is gone without
  // touching it. With the clock at 10, a delay of 2 and an interval of 3, calls fall due at 12, 15
  // and 18.
  repeats_.push_back({&owner, owner.lifeState(), clock_.time + delay, interval, std::move(fn)});
}

// Only marks the entries. A repeating call may cancel repeats while runRepeats is walking the
// list, so the erasing is left to the end of that walk.
void Runtime::cancelRepeating(const Component& owner) {
  if (!owner.repeating_) return;
  for (auto& r : repeats_)
    if (r.owner == &owner) r.cancelled = true;
}

void Runtime::runRepeats() {
  // The count is taken once, so repeats added by a call are first looked at in the next frame.
  size_t n = repeats_.size();
  for (size_t i = 0; i < n; ++i) {
    if (repeats_[i].cancelled || !repeats_[i].life->alive) continue;
    // The small tolerance absorbs rounding: an entry due at 2.0 runs when the clock reads
    // 1.9999995.
    if (clock_.time + 1e-6 < repeats_[i].next) continue;
    Component* owner = repeats_[i].owner;
    std::function<void()> fn = repeats_[i].fn;  // the call may add repeats
    // Advances from the due time, not from now, so lateness does not add up: due at 12 with
    // interval 3 and run at 12.4, it is next due at 15. An entry that is several intervals behind
    // catches up by one call per frame. An interval of zero or less means a single call.
    if (repeats_[i].interval > 0) repeats_[i].next += repeats_[i].interval;
    else repeats_[i].cancelled = true;
    if (owner->activeAndEnabled() || owner->object().activeInHierarchy()) guarded(owner, "repeating call", fn);
  }
  std::erase_if(repeats_, [](const Repeat& r) { return r.cancelled || !r.life->alive; });
}

// ---- frame phases ----------------------------------------------------------------------------

void Runtime::leaveHookList(Hook h, Component& c) {
  // A negative slot means the component has already left this list, so a second call does nothing.
  long& slot = c.hookSlot_[h];
  if (slot < 0) return;
  // The entry is blanked, not erased, because the other components' slots and a running runHook
  // loop rely on positions staying put. compact closes the holes later.
  hooks_[h].items[static_cast<size_t>(slot)] = {nullptr, false};
  ++hooks_[h].holes;
  slot = -1;
}

void Runtime::syncHooks(Component& c) {
  // The result is cached in each entry so that a pass tests one flag. Whatever changes the answer
  // of getsHooks must call this again, or the assertion in runHook fails.
  const bool run = getsHooks(c);
  for (int h = 0; h < 3; ++h)
    if (c.hookSlot_[h] >= 0) hooks_[h].items[static_cast<size_t>(c.hookSlot_[h])].run = run;
}

void Runtime::setAuthoring(bool on) {
  authoring_ = on;
  for (HookList& list : hooks_)
    for (HookEntry& e : list.items)
      if (e.c) e.run = getsHooks(*e.c);
}

template <class Call>
void Runtime::runHook(Hook h, unsigned char unusedBit, const char* name, Call call) {
  // Components added while it runs wait for the next pass; the array may move when they are.
  std::vector<HookEntry>& items = hooks_[h].items;
  size_t n = items.size();
  // Goes by index and reads the entry afresh each time, since a hook may add components or blank
  // entries ahead of this one.
  for (size_t i = 0; i < n; ++i) {
    assert(items[i].run == (items[i].c && getsHooks(*items[i].c)));
    if (!items[i].run) continue;
    Component* c = items[i].c;
    guarded(c, name, [c, &call] { call(*c); });
    // The base hook marks itself unused: this type does not override it.
    if ((c->unusedHooks_ & unusedBit) && items[i].c == c) leaveHookList(h, *c);
  }
}

void Runtime::runPhysicsStepHooks() {
  // Raised before the pass so that code called from the hooks can tell it runs inside a physics
  // step.
  clock_.inFixedStep = true;
  runHook(PhysicsStepHook, Component::kPhysicsStepHook, "onPhysicsStep", [](Component& c) { c.onPhysicsStep(); });
  clock_.inFixedStep = false;
}

// onFirstFrame for the components enabled since the last frame, in creation order.
void Runtime::startPending() {
  // Components with a dispatch index below this existed before the phase began. With 10 entries
  // here, a waiting component at index 7 asks for another round, while one at index 10 does not.
  const long before = static_cast<long>(dispatch_.size());
  for (int round = 0; round < 8 && !toStart_.empty(); ++round) {
    std::vector<Component*> batch;
    // Swapping empties the waiting list, so components enabled by onFirstFrame collect there and
    // do not disturb the batch being walked.
    batch.swap(toStart_);
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->dispatchIndex_ < b->dispatchIndex_; });
    for (Component* c : batch) {
      // Cleared before the checks, so a component skipped here for being inactive can be queued
      // again by enable.
      c->awaitingStart_ = false;
      if (c->started_ || c->destroyed_ || !c->created_ || !c->activeAndEnabled()) continue;
      if (!hooksAllowed(*c)) {
        // Hooks are not allowed for it now, so it keeps its place for a later frame. The test for
        // another round ignores such components, so they do not keep the loop going.
        c->awaitingStart_ = true;
        toStart_.push_back(c);
        continue;
      }
      // Set before the call, so disabling and enabling the component inside onFirstFrame does not
      // queue it a second time.
      c->started_ = true;
      syncHooks(*c);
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
  // First frames come before the frame pass, so a component can get onFirstFrame and then onFrame
  // in the same frame.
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
  // Uses the same test as the loop above, so exactly the entries that were queued or have lost
  // their target are dropped.
  std::erase_if(timedDestroys_, [this](const TimedDestroy& t) { return !t.target || clock_.time + 1e-6 >= t.due; });
  // The list is moved out because hooks may request more destruction meanwhile. Components
  // requested during this loop wait for the next end of frame, but objects requested by it are
  // still taken below.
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
  // Destroyed components must leave the waiting list before their storage is freed below, or
  // startPending would read freed memory.
  std::erase_if(toStart_, [](Component* c) {
    if (!c->destroyed_) return false;
    c->awaitingStart_ = false;
    return true;
  });
  for (HookList& list : hooks_) {
    // Closes holes only when there are more than 64 and they exceed a quarter of the list: 65
    // holes in 259 entries are closed, 65 in 260 are not.
    if (list.holes <= 64 || list.holes * 4 <= list.items.size()) continue;
    std::erase_if(list.items, [](const HookEntry& e) { return !e.c; });
    // Entries have shifted, so each component's stored slot is rewritten to match its new
    // position.
    for (size_t i = 0; i < list.items.size(); ++i)
      list.items[i].c->hookSlot_[&list - hooks_] = static_cast<long>(i);
    list.holes = 0;
  }
  deadObjects_.clear();
  deadComponents_.clear();
  if (deadInDispatch_ > 64 && deadInDispatch_ * 4 > dispatch_.size()) {
    // Erasing keeps the order, so the renumbered indices still follow creation order, which
    // startPending sorts by.
    std::erase(dispatch_, nullptr);
    for (size_t i = 0; i < dispatch_.size(); ++i) dispatch_[i]->dispatchIndex_ = static_cast<long>(i);
    deadInDispatch_ = 0;
  }
}

void Runtime::deliverPaused(bool paused) {
  // Set before the callbacks, so they already see the new state on the clock.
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

}  // namespace sky
