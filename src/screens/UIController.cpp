/*
 * Connects the shop and the reward panel to the upgrade manager and the economy manager, which
 * hold the levels, prices and coins; the texts here are written from their values. On the first
 * frame it subscribes to both managers, and from then on their events lead to FillContent and
 * RefreshCoinTxt. One category index addresses the icons, the background tints and the upgrade
 * data alike. The selection lives in two places, activeUpgradeWindowIndex here and
 * currentItemIndex in the upgrade manager, and an icon tap sets both.
 */
#include "screens/UIController.h"

#include "level_play/HapticManager.h"
#include "level_play/SlimCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/SceneObject.h"
#include "platform/math/NumberText.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/CurrencyFormatter.h"
#include "progression/EconomyManager.h"
#include "progression/PersistedKeys.h"
#include "progression/UpgradeManager.h"

namespace skytoss {

using namespace sky;

namespace {
// Takes the first child named "Block" and throws, naming the icon, when there is none, so a
// wrongly built icon is reported by name instead of ending in a null dereference.
SceneObject& blockOf(SceneObject& icon) {
  Transform* block = nullptr;
  for (Transform* c : icon.transform().children())
    if (c->object().name() == "Block") {
      block = c;
      break;
    }
  if (!block) throw MissingKeyError("Icon '" + icon.name() + "' has no child named 'Block'.");
  return block->object();
}
}  // namespace

void UIController::onCreated() { instance = this; }

void UIController::onFirstFrame() {
  // A subscriber destroyed before the publisher is skipped rather than called.
  Ref<UIController> self(this);
  UpgradeManager::instance->OnUpgraded += [self](int index) {
    if (UIController* ui = self.tryGet()) ui->FillContent(index);
  };
  EconomyManager::instance->OnCoinAmountChanged += [self](int amount) {
    if (UIController* ui = self.tryGet()) ui->RefreshCoinTxt(amount);
  };
  // Starts from a known state whatever the scene was saved with: all blocks off, then category 0
  // on, which matches the initial activeUpgradeWindowIndex of 0.
  for (int i = 0; i < static_cast<int>(icons.size()); ++i) HideIcon(i);
  ShowIcon(0);
  FillContent(0);
  // Puts the current total on screen before the first coin event; the 0 only fills the parameter.
  RefreshCoinTxt(0);
  if (Settings::getInt(PersistedKeys::currentLevel) == 1) bottomPanel->setActive(false);
}

void UIController::onFrame() {
  // Polled every frame, so the button follows the upgrade manager without needing an event.
  upgradeButton->interactable = UpgradeManager::instance->tellIfButtonIsInteractableOrNot();
}

void UIController::HideIcon(int index) { blockOf(*checkedAt(icons, index, *this, "icons")).setActive(false); }

void UIController::ShowIcon(int index) {
  SceneObject& icon = *checkedAt(icons, index, *this, "icons");
  blockOf(icon).setActive(true);
  // Changes the icon's place among its siblings, so sibling order stops matching catalogue order
  // after a tap; find icons through the icons list, whose order stays fixed.
  icon.transform().setAsLastSibling();
  buyPanelImage->color = checkedAt(itemBgColors, index, *this, "itemBgColors");
}

// The old icon must be hidden before activeUpgradeWindowIndex is overwritten, since that field is
// the only record of which one is showing. Going from 0 to 2 runs HideIcon(0), then ShowIcon(2).
// Tapping the selected icon hides and shows the same block, so it ends up visible.
void UIController::OnUpgradeCategoryIconClicked(int index) {
  HideIcon(activeUpgradeWindowIndex);
  ShowIcon(index);
  activeUpgradeWindowIndex = index;
  UpgradeManager::instance->currentItemIndex = index;
  FillContent(index);
  HapticManager::instance->playTheSoftHaptics();
}

// Rewrites no text itself; the panel changes through the handlers set up in onFirstFrame.
void UIController::OnUpgradeWithCoinsClicked() { UpgradeManager::instance->Upgrade(activeUpgradeWindowIndex); }

void UIController::FillContent(int categoryIndex) {
  const UpgradeData& c = UpgradeManager::instance->GetUpgradeData(categoryIndex);
  // A level saved past the ladder's top (older saves) shows as the top it stands for.
  const bool top = c.isAtTop();
  upgradeTitleTxt->text = c.name + " (" + toText(top ? c.topLevel() : c.currentLevel) + ")";
  upgradeDescriptionTxt->text = c.description;
  // At the top the price is not asked for at all, and "MAX" stands without a dollar sign.
  upgradePriceTxt->text = top ? "MAX" : "$" + CurrencyFormatter::FormatMoney(c.currentPrice());
}

void UIController::RefreshCoinTxt(int changeAmount) {
  coinAmountTxt->text = "$" + CurrencyFormatter::FormatMoney(EconomyManager::instance->totalCoins);
}

// With a strength level of 200 and cleanFlightBonus 0.25 the result is 50. A missing flyer, a
// flight that has not reached its maximum distance, or a bonus share of zero or less gives 0.
int UIController::cleanFlightBonusCoins() const {
  const SlimCharacter* flyer = SlimCharacter::instance.tryGet();
  if (!flyer || !flyer->hasReachedMaxDistance || cleanFlightBonus <= 0) return 0;
  return CoinMath::truncateSaturated(UpgradeManager::instance->returnTheCurrentStrengthLevel() * cleanFlightBonus);
}

void UIController::showRewardPanel() {
  earnedMoneyText->text = "$" + toText(UpgradeManager::instance->returnTheCurrentStrengthLevel());
  if (Text* bonus = bonusTxt.tryGet()) {
    const int coins = cleanFlightBonusCoins();
    // Three outcomes: a positive bonus shows its amount, a bonus of 0 while cleanFlightBonus is
    // above 0 shows the rock message, and a share of zero or less leaves the line blank.
    bonus->text = coins > 0 ? "CLEAN FLIGHT BONUS +$" + CurrencyFormatter::FormatMoney(coins)
                            : (cleanFlightBonus > 0 ? "HIT A ROCK: NO BONUS" : "");
  }
  // Activated last, so the panel appears with its texts already written.
  rewardPanel->setActive(true);
}

void UIController::moveTheBottomPanelOutOfTheWay() {
  tweenPositionY(bottomPanel->transform(), -1500.0f, 0.5f).withEase(Ease::InBack);
}

// activeUpgradeWindowIndex is not registered, so the selection is not an authored field and starts
// from its initializer.
void UIController::registerType(TypeRegistry& r) {
  r.component<UIController>()
      .field("icons", &UIController::icons)
      .hint("One icon per category, in catalogue order; its child \"Block\" shows only on the selected icon.")
      .field("bottomPanel", &UIController::bottomPanel)
      .hint("The panel that carries the shop.")
      .field("upgradeButton", &UIController::upgradeButton)
      .hint("The buy button.")
      .field("rewardPanel", &UIController::rewardPanel)
      .hint("The end-of-level reward panel, inactive until shown.")
      .field("earnedMoneyText", &UIController::earnedMoneyText)
      .hint("The reward amount on the reward panel.")
      .field("buyPanelImage", &UIController::buyPanelImage)
      .hint("Background of the shop, tinted per category.")
      .field("itemBgColors", &UIController::itemBgColors)
      .hint("One tint per category, in catalogue order.")
      .field("coinAmountTxt", &UIController::coinAmountTxt)
      .hint("Shows the coin total.")
      .field("upgradeTitleTxt", &UIController::upgradeTitleTxt)
      .hint("Shows the selected category's title and level.")
      .field("upgradeDescriptionTxt", &UIController::upgradeDescriptionTxt)
      .hint("Shows the selected category's description.")
      .field("upgradePriceTxt", &UIController::upgradePriceTxt)
      .hint("Shows the selected category's price.")
      .field("bonusTxt", &UIController::bonusTxt)
      .hint("Optional line of the reward panel for the clean-flight bonus.")
      .field("cleanFlightBonus", &UIController::cleanFlightBonus)
      .hint("Share of the height paid on top for a flight that reaches its set height without a rock hit.")
      .method("showRewardPanel", &UIController::showRewardPanel)
      .method("moveTheBottomPanelOutOfTheWay", &UIController::moveTheBottomPanelOutOfTheWay)
      .method("OnUpgradeCategoryIconClicked", &UIController::OnUpgradeCategoryIconClicked)
      .method("OnUpgradeWithCoinsClicked", &UIController::OnUpgradeWithCoinsClicked)
      .method("FillContent", &UIController::FillContent)
      .method("RefreshCoinTxt", &UIController::RefreshCoinTxt)
      .method("ShowIcon", &UIController::ShowIcon)
      .method("HideIcon", &UIController::HideIcon);
}

}  // namespace skytoss
