// PowerBar: the swinging power gauge; the first accepted tap stops it and fixes the power of the throw.
#pragma once
#include "platform/animation/AnimationPlayers.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The power gauge (scene singleton). The needle is child 0 of this object.
class PowerBar : public sky::Component {
  SKY_COMPONENT(PowerBar)

 public:
  static inline sky::Ref<PowerBar> instance;

  sky::Ref<sky::ClipPlayer> _animation;
  sky::Ref<sky::Text> PowerText;
  /// What names the number (optional): shown with it at the stop, hidden before.
  sky::Ref<sky::SceneObject> powerCaption;
  float minPower = 0;
  /// Sound-effect template played at the stop; may be empty.
  sky::Ref<sky::SceneObject> tapSfx;
  float currentPower = 0;
  bool hasStopped = false;

  /// Accepts the first tap of the level play; later calls do nothing.
  void checkForInput();
  /// Reads the needle, computes and shows the power, stops the swing.
  void StopBar();
  /// The power of the stop as a fraction: currentPower / 100; 0 before the stop.
  float returnPower() const { return currentPower / 100.0f; }
  /// The power for a needle at world Euler z angle `z` (0 <= z < 360), before minPower is added.
  static float bonusForAngle(float z);

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
