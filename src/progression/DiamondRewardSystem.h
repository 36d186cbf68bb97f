// DiamondRewardSystem: diamonds counted in a level play, their multiplier and their payout.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Diamond reward (scene singleton). Only the part of a payout above the flying maximum is stored.
class DiamondRewardSystem : public sky::Component {
  SKY_COMPONENT(DiamondRewardSystem)

 public:
  static inline sky::Ref<DiamondRewardSystem> instance;

  sky::Ref<sky::SceneObject> flyingDiamond;
  sky::Ref<sky::SceneObject> panel;
  sky::Ref<sky::SceneObject> nextButton;
  sky::Ref<sky::Text> diamondCollectedText;
  sky::Ref<sky::Text> totalDiamondsText;
  float coinMin = 0;
  float coinMax = 0;
  int diamonds = 0;
  int multiplyer = 0;

  /// At most this many diamonds fly; the rest of a payout goes to "DIAMONDS".
  static constexpr int maxFlyingDiamonds = 50;

  /// Adds to the counted diamonds and shows "+" and the multiplied count.
  void setTheDiamondsAmount(int amount);
  void setTheMultiplierFactor(int amount) { multiplyer = amount; }
  int returnTheDiamonds() const;
  int returnTheMultiplyX() const { return multiplyer; }
  /// Pays out a reward: hides the panel and button, stores the excess over 50, shows up to 50 flying.
  void spawnDiamonds(int amount);

  void onCreated() override { instance = this; }
  void onPhysicsStep() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
