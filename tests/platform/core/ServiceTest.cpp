// Installing and finding services in a runtime: one lookup form, the frame's systems in install order,
// replacement, and the order in which services go down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Service.h"
#include "platform/host/Host.h"

using namespace sky;

namespace {

std::vector<std::string> journal;

/// A service that journals its frame calls and, when it goes, whether the objects are still there.
class Ticker : public FrameSystem, public Service<Ticker> {
 public:
  Ticker(Runtime& rt, std::string name) : name_(std::move(name)), witness_(rt.createObject("witness " + name_)) {}
  ~Ticker() override { journal.push_back(name_ + " down, objects " + (witness_ ? "alive" : "gone")); }
  void animate(float, float) override { journal.push_back(name_ + " animates"); }

 private:
  std::string name_;
  Ref<SceneObject> witness_;
};

struct PhysicsTicker : Ticker {
  using Ticker::Ticker;
};
struct TweenTicker : Ticker {
  using Ticker::Ticker;
};

/// A service that is not a frame system and does not take the runtime.
class Ledger : public Service<Ledger> {
 public:
  explicit Ledger(int opening) : balance(opening) {}
  ~Ledger() { journal.push_back("ledger down"); }
  int balance;
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
};

TEST_F(ServiceTest, ALookupFindsTheInstalledServiceOrNamesTheMissingOne) {
  HeadlessHost host;
  EXPECT_EQ(Ledger::find(), nullptr);
  try {
    Ledger::current();
    ADD_FAILURE() << "no ledger was installed";
  } catch (const MissingObjectError& e) {
    EXPECT_STREQ(e.what(), "No (anonymous namespace)::Ledger is installed in the running host.");
  }
  Ledger& ledger = host.runtime().install<Ledger>(40);
  EXPECT_EQ(&Ledger::current(), &ledger);
  EXPECT_EQ(Ledger::find(), &ledger);
  EXPECT_EQ(&host.runtime().require<Ledger>(), &ledger);
  EXPECT_EQ(ledger.balance, 40);
  EXPECT_THROW(host.runtime().install<Ledger>(std::unique_ptr<Ledger>()), ArgumentError);
}

TEST_F(ServiceTest, FrameSystemsRunInInstallOrderAndServicesGoDownLastFirstBeforeTheObjects) {
  {
    HeadlessHost host;
    host.runtime().install<PhysicsTicker>("physics");
    host.runtime().install<Ledger>(0);
    host.runtime().install(std::make_unique<TweenTicker>(host.runtime(), "tweens"));
    ASSERT_EQ(host.runtime().systems().size(), 2u);
    host.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"physics animates", "tweens animates"}));
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"tweens down, objects alive", "ledger down",
                                               "physics down, objects alive"}));
}

TEST_F(ServiceTest, ASecondInstallReplacesTheFirstInLookupsAndInTheFrame) {
  {
    HeadlessHost host;
    Ticker& first = host.runtime().install<Ticker>("first");
    Ticker& second = host.runtime().install<Ticker>("second");
    EXPECT_EQ(&Ticker::current(), &second);
    EXPECT_NE(&first, &second);
    host.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"second animates"}));
    journal.clear();
  }
  // The first stays alive until the services go down, so nothing that held it dangles.
  EXPECT_EQ(journal, (std::vector<std::string>{"second down, objects alive", "first down, objects alive"}));
}

TEST_F(ServiceTest, AProvidedPartIsFoundUntilItIsWithdrawn) {
  HeadlessHost host;
  Ledger kept(7);
  host.runtime().provide(kept);
  EXPECT_EQ(&Ledger::current(), &kept);
  host.runtime().withdraw(kept);
  EXPECT_EQ(Ledger::find(), nullptr);
  host.runtime().provide(kept);  // provided until the services go down, which never destroys it
}

}  // namespace
