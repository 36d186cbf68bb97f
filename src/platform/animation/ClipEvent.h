// Animation events: a method, called by name with an optional argument, on the components of the player's object.
#pragma once
#include <functional>
#include <string>
#include <variant>

namespace sky {

class Component;
class SceneObject;

/// The optional argument of an event call.
using EventArgument = std::variant<std::monostate, int, float, bool, std::string>;

/// A call at a time of a clip.
struct ClipEvent {
  float time = 0;      ///< seconds into the clip
  std::string method;  ///< method name, as registered with the type registry
  EventArgument argument;
};

/// Calls `method` on a component; false when the component has no such method.
using MethodCaller = std::function<bool(Component&, const std::string& method, const EventArgument&)>;

/// Sets how events reach methods (the type registry installs its caller here).
void setClipEventCaller(MethodCaller caller);
/// Calls the event's method on every enabled component of `object` that has it; false when none had it.
bool sendClipEvent(SceneObject& object, const ClipEvent& event);

}  // namespace sky
