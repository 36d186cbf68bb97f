// TelemetrySwitch: the player's control over sharing play data with the studio.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Shows whether play data is shared and flips it on a tap (scene singleton). Shown only when this
/// copy of the game keeps play data at all: with none kept there is nothing to turn off.
class TelemetrySwitch : public sky::Component {
  SKY_COMPONENT(TelemetrySwitch)

 public:
  static inline sky::Ref<TelemetrySwitch> instance;

  /// The control, hidden when there is nothing to decide.
  sky::Ref<sky::SceneObject> control;
  /// Reads "ON" or "OFF".
  sky::Ref<sky::Text> stateText;

  /// Turns sharing off (the unsent events go with it) or back on; kept across starts.
  void toggle();
  /// Writes the control from the player's choice.
  void refresh();

  void onCreated() override { instance = this; }
  void onFirstFrame() override { refresh(); }

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
