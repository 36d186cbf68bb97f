/*
 * Clears what an earlier run of a template placer left under its owner, then lets the placer put
 * fresh copies there. Cleanup draws on two sources: the recorded copies, which may have been moved
 * to another parent since, and the owner's current children. Both passes spare the template, which
 * may itself sit below the owner.
 */
#include "placement/TemplateRun.h"

#include "platform/content/Copy.h"
#include "platform/core/Runtime.h"

namespace skytoss {

namespace {
bool holdsTemplate(const sky::Transform& child, const sky::SceneObject* prefab) {
  return prefab && prefab->transform().isChildOf(child);
}

std::vector<sky::Ref<sky::SceneObject>> liveChildren(sky::SceneObject& owner, const sky::SceneObject* prefab) {
  // Refs are gathered before the callers destroy anything, because destruction can change the
  // child list being walked.
  std::vector<sky::Ref<sky::SceneObject>> out;
  for (sky::Transform* c : owner.transform().children())
    if (!c->object().destroyed() && !holdsTemplate(*c, prefab)) out.emplace_back(&c->object());
  return out;
}
}  // namespace

void removePreviousCopies(sky::SceneObject& owner, std::vector<sky::Ref<sky::SceneObject>>& copies,
                          const sky::SceneObject* prefab) {
  for (const auto& c : copies) {
    sky::SceneObject* obj = c.tryGet();
    // A recorded copy may be gone already, so a dead Ref is skipped rather than treated as an
    // error.
    if (!obj || obj->destroyed() || obj == prefab) continue;
    if (sky::applicationIsPlaying()) sky::destroyAtEndOfFrame(*obj);
    else sky::destroyNow(*obj);
  }
  copies.clear();
  for (const auto& c : liveChildren(owner, prefab))
    if (sky::SceneObject* obj = c.tryGet(); obj && !obj->destroyed()) sky::destroyNow(*obj);
}

void destroyChildrenAtEndOfFrame(sky::SceneObject& owner, const sky::SceneObject* prefab) {
  for (const auto& c : liveChildren(owner, prefab))
    if (sky::SceneObject* obj = c.tryGet()) sky::destroyAtEndOfFrame(*obj);
}

sky::SceneObject& copyUnder(const sky::SceneObject& prefab, sky::SceneObject& owner) {
  const sky::Transform& t = prefab.transform();
  sky::SceneObject& copy = sky::copyOf(prefab, t.position(), t.rotation());
  copy.transform().setParent(&owner.transform(), true);
  return copy;
}

}  // namespace skytoss
