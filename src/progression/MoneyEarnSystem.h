// MoneyEarnSystem: pays the reward panel's money, bursts the flying coins and restarts the loop.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The coin payout at the end of a level.
class MoneyEarnSystem : public sky::Component {
  SKY_COMPONENT(MoneyEarnSystem)

 public:
  sky::Ref<sky::SceneObject> objToDisable;
  /// Template of one flying coin; copies go under the template's own parent.
  sky::Ref<sky::SceneObject> flyingMoney;
  /// Range of the random offset of each copy from the template, per axis.
  float coinMin = 0;
  float coinMax = 0;

  static constexpr int flyingCoins = 50;

  /// Pays the maximum height in coins, shows the coins flying, advances the level and restarts.
  void collectTheMoney();

  static void registerType(sky::TypeRegistry& r);
};

/// Copies of a flying-sprite template under its parent at random x, y offsets, world z = 0, activated.
void spawnFlyingCopies(const sky::SceneObject& templ, int count, float offsetMin, float offsetMax);

}  // namespace skytoss
