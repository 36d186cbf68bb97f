// The physics world's contacts: pairs that began touching in a step, delivered as enter reactions.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "PhysicsWorldImpl.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

namespace sky {

// The user index says what the user pointer holds: a collider's record, or a body whose children
// stand in the order of its compound's shapes. Null comes back for anything else and for a body
// without children, so callers must check.
ColliderRec* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int index) const {
  if (o->getUserIndex() == ColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() != BodyObject) return nullptr;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (b->children.empty()) return nullptr;
  if (!b->compound) return b->children[0];  // its one shape, whatever part of it was touched
  // An index outside the list, such as -1, falls back to the first child.
  if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
  return b->children[static_cast<size_t>(index)];
}

namespace {
bool isCompound(const btCollisionObject* o) {
  return o->getUserIndex() == BodyObject && static_cast<const BodyRec*>(o->getUserPointer())->compound;
}
}  // namespace

// Leaves the pairs touching now in `pairs`, and in `touches` only those that `lastPairs` lacks.
void PhysicsWorld::Impl::collectTouches() {
  touches.clear();
  pairs.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // With one shape a side every point names the same pair, so only the first touching one counts.
    const bool onePair = !isCompound(m->getBody0()) && !isCompound(m->getBody1());
    PairKey previous;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Bullet also keeps points whose shapes are near but still apart, so the distance decides.
      if (pt.getDistance() >= kTouching) continue;
      // Ends the loop after this point, whichever way the checks below go.
      if (onePair) k = m->getNumContacts();
      ColliderRec* a = colliderOf(m->getBody0(), pt.m_index0);
      ColliderRec* b = colliderOf(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b) continue;
      bool swapped = a->id > b->id;
      // Ordering by id gives a pair one key however Bullet lists it: ids 7 and 3 become {3, 7}.
      // The normal is turned to match below.
      if (swapped) std::swap(a, b);
      PairKey key{a->id, b->id};
      if (key == previous) continue;  // the points of one manifold are mostly of one pair
      previous = key;
      // The insert must come first: a continuing touch raises no event but has to stay recorded
      // for the next comparison.
      if (!pairs.insert(key) || lastPairs.contains(key)) continue;
      btVector3 normal = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      touches.push_back({key, a, b, pt.getPositionWorldOnB(), normal});
    }
  }
  // Sorting by ids keeps the delivery order independent of the manifold order.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

Vector3 PhysicsWorld::Impl::velocityOf(const ColliderRec& c) const {
  return c.owner ? sk(c.owner->body->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::Impl::deliverTo(SceneObject& target, const Event& e, Collider& other, const Contact& contact) {
  // A reaction may add or destroy components, so the list is copied as references and each one is
  // checked again before its call.
  std::vector<Ref<Component>> comps;
  for (auto& c : target.allComponents()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.tryGet();
    if (!c || !c->activeAndEnabled() || !e.a || !e.b) continue;
    if (runtime.authoring() && !c->runsInAuthoring()) continue;
    if (e.trigger) runtime.guarded(c, "onTriggerEnter", [&] { c->onTriggerEnter(contact); });
    else runtime.guarded(c, "onCollisionEnter", [&] { c->onCollisionEnter(contact); });
  }
  (void)other;
}

void PhysicsWorld::Impl::deliverSide(const Event& e, bool selfIsA) {
  Collider* self = (selfIsA ? e.a : e.b).tryGet();
  Collider* other = (selfIsA ? e.b : e.a).tryGet();
  if (!self || !other) return;
  // Records are looked up afresh, because an earlier reaction may have removed them.
  ColliderRec* orec = collider(*other);
  ColliderRec* srec = collider(*self);
  Contact contact;
  contact.collider = other;
  contact.object = &other->object();
  contact.body = orec && orec->owner ? orec->owner->comp : nullptr;
  contact.point = e.point;
  contact.normal = selfIsA ? e.normal : -e.normal;
  contact.relativeVelocity = selfIsA ? e.relative : -e.relative;
  Ref<SceneObject> bodyObject;
  // A body on another object hears of the contact too. On the same object it would hear twice.
  if (srec && srec->owner && &srec->owner->comp->object() != &self->object()) bodyObject = &srec->owner->comp->object();
  deliverTo(self->object(), e, *other, contact);
  if (SceneObject* bo = bodyObject.tryGet(); bo && e.a && e.b) deliverTo(*bo, e, *other, contact);
}

// The swap follows the comparison and precedes the early return, so ended touches are forgotten
// even when nothing new began.
void PhysicsWorld::Impl::react() {
  collectTouches();
  lastPairs.swap(pairs);
  if (touches.empty()) return;
  // Events hold references and copied values, since the record pointers in `touches` may dangle
  // after the first reaction.
  std::vector<Event> events;
  events.reserve(touches.size());
  for (const Touch& t : touches) {
    events.push_back({Ref<Collider>(t.a->comp), Ref<Collider>(t.b->comp), t.a->isTrigger || t.b->isTrigger,
                      sk(t.point), sk(t.normal), velocityOf(*t.a) - velocityOf(*t.b)});
  }
  // Reactions may create and destroy anything from here on.
  for (const Event& e : events) {
    deliverSide(e, true);
    deliverSide(e, false);
  }
}

}  // namespace sky
