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

/// The shop and reward panel (scene singleton): a view over the upgrade manager and the wallet.
class UIController : public Component {
  SKY_COMPONENT(UIController)

 public:
  static inline Ref<UIController> instance;

  /// One icon per category, in catalogue order; each has a direct child named "Block".
  std::vector<Ref<SceneObject>> icons;
  Ref<SceneObject> bottomPanel;
  Ref<Button> upgradeButton;
  Ref<SceneObject> rewardPanel;
  Ref<Text> earnedMoneyText;
  Ref<Image> buyPanelImage;
  std::vector<Color> itemBgColors;
  int activeUpgradeWindowIndex = 0;
  Ref<Text> coinAmountTxt;
  Ref<Text> upgradeTitleTxt;
  Ref<Text> upgradeDescriptionTxt;
  Ref<Text> upgradePriceTxt;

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

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
