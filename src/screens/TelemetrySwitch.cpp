#include "screens/TelemetrySwitch.h"

#include "platform/content/TypeRegistry.h"
#include "platform/services/Telemetry.h"
#include "platform/ui/Text.h"

namespace skytoss {

using namespace sky;

namespace {
// Play data is kept at all when the outbox is open: it is active, or open with the player's choice off
// (a choice can only be read from, or made on, an open outbox).
bool offered(const Telemetry* t) { return t && (t->active() || !t->playerConsent()); }
}  // namespace

void TelemetrySwitch::refresh() {
  Telemetry* t = Telemetry::find();
  if (SceneObject* c = control.tryGet()) c->setActive(offered(t));
  if (Text* line = stateText.tryGet()) line->text = t && t->active() ? "ON" : "OFF";
}

void TelemetrySwitch::toggle() {
  Telemetry* t = Telemetry::find();
  if (!offered(t)) return;
  t->setPlayerConsent(!t->playerConsent());
  refresh();
}

void TelemetrySwitch::registerType(TypeRegistry& r) {
  r.component<TelemetrySwitch>()
      .field("control", &TelemetrySwitch::control)
      .hint("The button that turns sharing play data off and on; hidden when this copy keeps none.")
      .field("stateText", &TelemetrySwitch::stateText)
      .hint("The text that reads ON or OFF.")
      .method("toggle", &TelemetrySwitch::toggle)
      .method("refresh", &TelemetrySwitch::refresh);
}

}  // namespace skytoss
