/*
 * Delivers a clip event in two passes: it first collects the components whose registered type has
 * the method, then calls those still alive.
 */
#include "platform/animation/ClipEvent.h"

#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

bool sendClipEvent(SceneObject& object, const ClipEvent& event) {
  const TypeRegistry& r = types();
  // Snapshot: a receiver may add or remove components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : object.allComponents()) {
    // A component whose type is not registered is passed over, since there is no method table to
    // search.
    const ComponentType* t = r.findComponent(c->typeName());
    if (t && r.findMethod(*t, event.call.method)) receivers.emplace_back(c.get());
  }
  if (receivers.empty()) {
    Log::warning("Animation event '" + event.call.method + "' on '" + object.name() + "' has no receiver.");
    return false;
  }
  Runtime& rt = object.runtime();
  for (auto& ref : receivers) {
    // An earlier receiver may have destroyed this one, so the Ref is resolved only now.
    Component* c = ref.tryGet();
    if (!c) continue;
    rt.guarded(c, "animation event", [&] { callMethod(*c, event.call.method, event.call.argument); });
  }
  return true;
}

}  // namespace sky
