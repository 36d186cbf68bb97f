// UIController: the upgrade shop at the bottom of the screen and the end-of-level reward panel.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace sky {
class Button;
class Image;
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The shop and reward panel (scene singleton): a view over the upgrade manager and the wallet.
class UIController : public sky::Component {
  SKY_COMPONENT(UIController)

 public:
  static inline sky::Ref<UIController> instance;

  /// One icon per category, in catalogue order; each has a direct child named "Block".
  std::vector<sky::Ref<sky::SceneObject>> icons;
  sky::Ref<sky::SceneObject> bottomPanel;
  sky::Ref<sky::Button> upgradeButton;
  sky::Ref<sky::SceneObject> rewardPanel;
  sky::Ref<sky::Text> earnedMoneyText;
  sky::Ref<sky::Image> buyPanelImage;
  std::vector<sky::Color> itemBgColors;
  int activeUpgradeWindowIndex = 0;
  sky::Ref<sky::Text> coinAmountTxt;
  sky::Ref<sky::Text> upgradeTitleTxt;
  sky::Ref<sky::Text> upgradeDescriptionTxt;
  sky::Ref<sky::Text> upgradePriceTxt;
  /// The reward panel's line for the clean-flight bonus (optional).
  sky::Ref<sky::Text> bonusTxt;
  /// A flight that reaches its set height without a rock hit earns this fraction of the height on top.
  float cleanFlightBonus = 0;

  /// The coins a clean flight earns on top of the height: 0 until the flyer has reached its set height.
  int cleanFlightBonusCoins() const;

  /// Shows the reward panel with "$" and the maximum height.
  void showRewardPanel();
  /// Slides the bottom panel to world y = -1500 over 0.5 s, easing in with a back-swing.
  void moveTheBottomPanelOutOfTheWay();
  /// Selects a category.
  void OnUpgradeCategoryIconClicked(int index);
  /// Buys the selected category's next level.
  void OnUpgradeWithCoinsClicked();
  /// Writes the title, description and price of a category.
  void FillContent(int categoryIndex);
  /// Rewrites the coin text; the change amount is ignored.
  void RefreshCoinTxt(int changeAmount);
  void ShowIcon(int index);
  void HideIcon(int index);

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
