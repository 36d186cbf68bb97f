// Binding: a control or animation event bound to a method, by name, on a target component.
#pragma once
#include <string>
#include <variant>

#include "platform/core/Ref.h"

namespace sky {

class Component;

/// The optional argument of a bound call.
using BindingArgument = std::variant<std::monostate, int, float, bool, std::string>;

/// A call authored in content: target component, method name, optional argument.
struct Binding {
  Ref<Component> target;
  std::string method;
  BindingArgument argument;

  /// Calls the method through the type registry; MissingObjectError when the target is gone,
  /// MissingKeyError when the target's type has no such method.
  void invoke() const;
  /// True when a target and a method are set.
  bool bound() const { return !target.empty() && !method.empty(); }
};

}  // namespace sky
