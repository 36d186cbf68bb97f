/*
 * Turns a click on an active, interactable button into its effects in a fixed order: the count,
 * the sound, the bound method, then the handlers, each callback run through the runtime's guard.
 */
#include "platform/ui/Button.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Runtime.h"

namespace sky {

void Button::click() {
  if (!interactable || !activeAndEnabled()) return;
  ++clicks_;
  if (clickSound)
    if (AudioDevice* d = AudioDevice::find()) d->play(clickSound, {clickVolume, 1, false});
  if (onClick.bound()) Runtime::current().guarded(this, "click", [this] { onClick.invoke(); });
  // A copy: a handler may add handlers.
  auto handlers = handlers_;
  for (auto& fn : handlers) Runtime::current().guarded(this, "click", fn);
}

}  // namespace sky
