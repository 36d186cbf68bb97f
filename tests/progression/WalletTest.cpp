/*
 * Checks the text form of money amounts and the wallet that holds coins and gems. The wallet reads
 * its totals from the store when it is created, so tests seed the store first, create the wallet
 * and then subscribe. A change updates the total, writes it to the store and notifies listeners
 * with the amount of the change.
 */
#include <climits>
#include <utility>
#include <vector>

#include "ProgressionFixture.h"
#include "progression/CurrencyFormatter.h"

namespace sky::testing {

using namespace skytoss;
namespace {

// Decimals are cut after two places and never rounded: 1999 reads 1.99K. A value that needs fewer
// places is shown shorter, so 1100 is 1.1K while 1105 is 1.10K. Negative amounts are not
// abbreviated.
TEST(CurrencyFormatter, FormatsTheWholeTableOfWorkedValues) {
  const std::pair<int, const char*> table[] = {
      {0, "0"},           {999, "999"},         {-2500, "-2500"},       {1000, "1K"},
      {1001, "1.00K"},    {1009, "1.00K"},      {1010, "1.01K"},        {1050, "1.05K"},
      {1100, "1.1K"},     {1105, "1.10K"},      {1234, "1.23K"},        {1999, "1.99K"},
      {12345, "12.34K"},  {100000, "100K"},     {999999, "999.99K"},    {1000000, "1M"},
      {1000500, "1M"},    {1234567, "1.23M"},   {1500000, "1.5M"},      {999999999, "999.99M"},
      {1000000000, "1B"}, {2147483647, "2.14B"}, {INT_MIN, "-2147483648"}, {1500, "1.5K"},
  };
  for (const auto& [number, text] : table) EXPECT_EQ(CurrencyFormatter::FormatMoney(number), text) << number;
  // From a million on, the last three digits have no effect on the text: 1000999 reads 1M,
  // although 1001 reads 1.00K.
  for (int n = 1000000; n <= 1000999; ++n) ASSERT_EQ(CurrencyFormatter::FormatMoney(n), "1M") << n;
}

class WalletTest : public ProgressionTest {
 protected:
  EconomyManager& wallet() { return *EconomyManager::instance; }
  std::vector<int> coinCalls, gemCalls;
  std::vector<std::string> order;
  // Listeners belong to the current wallet, so this is called after each creation whose events
  // matter. Both currencies write to one list to make their relative order visible.
  void subscribe() {
    wallet().OnCoinAmountChanged += [this](int a) { coinCalls.push_back(a); order.push_back("coins"); };
    wallet().OnGemAmountChanged += [this](int a) { gemCalls.push_back(a); order.push_back("gems"); };
  }
};

// The first frame announces a change of 0 for each currency, and announcing alone does not write
// the coin total to the store.
TEST_F(WalletTest, FreshInstallStartsEmptyAndTheFirstFrameAnnouncesGemsThenCoins) {
  make<EconomyManager>("Wallet");
  EXPECT_EQ(wallet().totalCoins, 0);
  EXPECT_EQ(wallet().totalGems, 0);
  subscribe();
  host->step();
  EXPECT_EQ(order, (std::vector<std::string>{"gems", "coins"}));
  EXPECT_EQ(coinCalls, std::vector<int>{0});
  EXPECT_FALSE(store().has(EconomyManager::coinsPrefsKey));
}

TEST_F(WalletTest, SpendingStoresAtOnceAndNotifiesWithTheChange) {
  store().setInt("TOTAL_COINS", 150);
  make<EconomyManager>("Wallet");
  EXPECT_EQ(wallet().totalCoins, 150);
  subscribe();
  int seenTotal = -1;
  // Reads the total from inside the event: it must already be the new value when listeners run.
  wallet().OnCoinAmountChanged += [&](int) { seenTotal = wallet().totalCoins; };
  wallet().AddCoins(-150);
  EXPECT_EQ(wallet().totalCoins, 0);
  EXPECT_EQ(seenTotal, 0);
  EXPECT_EQ(coinCalls, std::vector<int>{-150});
  store().setInt("TOTAL_COINS", 42);  // AddCoins(0) must still write
  wallet().AddCoins(0);
  EXPECT_EQ(store().getInt("TOTAL_COINS", -1), 0);
  EXPECT_EQ(coinCalls, (std::vector<int>{-150, 0}));
  wallet().AddGems(7);
  EXPECT_EQ(store().getInt("TOTAL_GEMS", -1), 7);
  EXPECT_EQ(gemCalls, std::vector<int>{7});
  openHost();  // a restart reads the stored totals
  make<EconomyManager>("Wallet");
  EXPECT_EQ(wallet().totalCoins, 0);
  EXPECT_EQ(wallet().totalGems, 7);
}

TEST_F(WalletTest, TotalsSaturateAtThe32BitBoundsInsteadOfWrapping) {
  store().setInt("TOTAL_COINS", INT_MAX - 5);
  store().setInt("TOTAL_GEMS", INT_MIN + 5);
  make<EconomyManager>("Wallet");
  subscribe();
  // Only 5 more coins fit, so the total stops at INT_MAX, yet listeners are told the requested 10.
  wallet().AddCoins(10);
  EXPECT_EQ(wallet().totalCoins, INT_MAX);
  EXPECT_EQ(store().getInt("TOTAL_COINS"), INT_MAX);
  EXPECT_EQ(coinCalls, std::vector<int>{10});
  wallet().AddCoins(INT_MAX);
  EXPECT_EQ(wallet().totalCoins, INT_MAX);
  wallet().AddCoins(-1);
  EXPECT_EQ(wallet().totalCoins, INT_MAX - 1);
  wallet().AddGems(-10);
  EXPECT_EQ(wallet().totalGems, INT_MIN);
  EXPECT_EQ(store().getInt("TOTAL_GEMS"), INT_MIN);
}

}  // namespace
}  // namespace sky::testing
