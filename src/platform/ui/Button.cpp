#include "platform/ui/Button.h"

#include "platform/core/Runtime.h"

namespace sky {

void Button::click() {
  if (!interactable || !activeAndEnabled()) return;
  ++clicks_;
  if (onClick.bound()) Runtime::current().guarded(this, "click", [this] { onClick.invoke(); });
  // A copy: a handler may add handlers.
  auto handlers = handlers_;
  for (auto& fn : handlers) Runtime::current().guarded(this, "click", fn);
}

}  // namespace sky
