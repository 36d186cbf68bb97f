// DiamondRewardSystem: diamonds counted in a level play, their multiplier and their payout.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class Text;
class TypeRegistry;

/// Diamond reward (scene singleton). Only the part of a payout above the flying maximum is stored.
class DiamondRewardSystem : public Component {
  SKY_COMPONENT(DiamondRewardSystem)

 public:
  static inline Ref<DiamondRewardSystem> instance;

  Ref<SceneObject> flyingDiamond;
  Ref<SceneObject> panel;
  Ref<SceneObject> nextButton;
  Ref<Text> diamondCollectedText;
  Ref<Text> totalDiamondsText;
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

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
