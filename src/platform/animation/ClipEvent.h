// Animation events: a method, called by name with an optional argument, on the components of the player's object.
#pragma once
#include <string>

#include "platform/content/Binding.h"

namespace sky {

class SceneObject;

/// A call at a time of a clip.
struct ClipEvent {
  float time = 0;  ///< seconds into the clip
  Binding call;    ///< method and argument; the target is not used: the player's object receives it
};

/// Calls the event's method through the type registry on every component of `object` whose type has it,
/// each guarded on its own; logs a warning and returns false when no component has it.
bool sendClipEvent(SceneObject& object, const ClipEvent& event);

}  // namespace sky
