// EconomyManager: the coin and gem wallet, kept in the settings store, with change notifications.
#pragma once
#include "platform/core/Component.h"
#include "progression/HandlerList.h"
#include "progression/PersistedKeys.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The wallet (scene singleton). Totals saturate at the 32-bit bounds rather than wrap.
class EconomyManager : public sky::Component {
  SKY_COMPONENT(EconomyManager)

 public:
  static inline sky::Ref<EconomyManager> instance;
  static constexpr const char* coinsPrefsKey = PersistedKeys::totalCoins;
  static constexpr const char* gemsPrefsKey = PersistedKeys::totalGems;

  int totalCoins = 0;
  int totalGems = 0;
  /// Raised with the change amount after every coin change, once the total is stored.
  HandlerList<int> OnCoinAmountChanged;
  /// Raised with the change amount after every gem change, once the total is stored.
  HandlerList<int> OnGemAmountChanged;

  /// Adds (or, negative, spends) coins; stores the new total and notifies.
  void AddCoins(int amount);
  /// The same for gems.
  void AddGems(int amount);

  void onCreated() override;
  void onFirstFrame() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
