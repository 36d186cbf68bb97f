// Bot: plays level plays through scripted input on the real widgets, as a player would.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace skytoss {

class TheRock;

/// How the bot plays.
struct BotOptions {
  /// 0..1: how close to the centre the gauge is stopped, and how early rocks are seen.
  double skill = 0.8;
  uint64_t seed = 1;
  /// Buys one affordable upgrade in the shop before each tap.
  bool buyUpgrades = true;
  /// Game seconds one level play may take before the bot gives up.
  float timeLimit = 300.0f;
  /// Waits for scene loads in real time, pausing each frame for the reader thread. Off when the scene
  /// manager completes loads within the frame (simulations), so no frame waits on the clock.
  bool pacedLoads = true;
};

/// One upgrade level bought, with the category's value before and after.
struct UpgradeBought {
  std::string category;
  int level = 0;  ///< the level reached
  float valueBefore = 0, valueAfter = 0;
};

/// One upgrade bought, with what it cost.
struct Purchase {
  int category = 0;   ///< catalogue position
  std::string name;
  int level = 0;      ///< the level reached by the purchase
  int price = 0;      ///< what the wallet was charged
};

/// What happened in one level play.
struct LevelPlayReport {
  int level = 0;             ///< "CURRENTLEVEL" when the play began
  int sceneIndex = 0;        ///< the level scene played
  float power = 0;           ///< the gauge's power
  float heightGoal = 0;      ///< the maximum height of the flight (what is paid)
  float heightReached = 0;   ///< the highest the flyer got
  bool reachedTop = false;   ///< false: a rock ended it
  bool finished = false;     ///< the reward was collected and scene 0 loaded again
  int coinsBefore = 0;
  int coinsAfter = 0;
  int coinsSpent = 0;
  int coinsPaid = 0;     ///< the reward, as the wallet was credited when it was collected
  int coinsOffline = 0;  ///< every other credit of the play: offline earnings
  int offlineCredits = 0;  ///< how many such credits the wallet saw
  std::vector<std::string> upgradesBought;  ///< "Category -> level N"
  std::vector<Purchase> purchases;
  std::vector<UpgradeBought> bought;         ///< the same purchases, with their values
  float strengthValue = 0;   ///< the strength category's value at the tap
  float steeringGain = 0;    ///< the flyer's steering gain during the flight
  int offlinePaid = 0;       ///< coins the offline earnings check of this play paid
  int frames = 0;
  float seconds = 0;     ///< game time the play took, loads included
  std::string failure;       ///< why the play did not finish, when it did not
};

/// Moments of a level play worth a picture.
enum class BotMoment { LevelStart, GaugeStopped, Flight, Reward };
const char* botMomentName(BotMoment m);

/// Drives a headless host running the game. Each playOne() plays from wherever the loop is (the loader
/// or a level scene) to the reload of scene 0 that closes the level play.
class Bot {
 public:
  Bot(sky::HeadlessHost& host, BotOptions options);
  /// Called at each moment, after the frame that shows it.
  void onMoment(std::function<void(BotMoment)> fn) { onMoment_ = std::move(fn); }
  /// Called after every frame the bot runs.
  void onFrame(std::function<void()> fn) { onFrame_ = std::move(fn); }
  LevelPlayReport playOne();
  /// Runs frames until a level scene is up (its gauge, shop and wallet exist); false after 30 s.
  bool reachLevelScene();

 private:
  void play(LevelPlayReport& r);
  bool reachLevelScene(LevelPlayReport& r);
  bool waitFor(const std::function<bool()>& done, float seconds, LevelPlayReport& r);
  bool waitForLoad(const std::function<bool()>& done, LevelPlayReport& r);
  void step(LevelPlayReport& r);
  void buyOneUpgrade(LevelPlayReport& r);
  void stopTheGauge(LevelPlayReport& r);
  void fly(LevelPlayReport& r);
  void collect(LevelPlayReport& r);
  void steer();
  bool tapWidget(const sky::SceneObject& widget, LevelPlayReport& r);
  sky::Vector2 freeScreenPoint() const;
  sky::Vector2 canvasToScreen(sky::Vector2 canvas) const;
  void moment(BotMoment m);
  void watchWallet();

  sky::HeadlessHost& host_;
  BotOptions options_;
  std::function<void(BotMoment)> onMoment_;
  std::function<void()> onFrame_;
  uint64_t rng_;
  bool dragging_ = false;
  sky::Vector2 dragAt_;
  // The rocks seen so far, and the runtime's component count when the bot last looked for new ones.
  std::vector<sky::Ref<TheRock>> rocks_;
  uint64_t rocksSeenAt_ = 0;
  float elapsed_ = 0;
  // Coin changes are sorted by what the bot was doing when the wallet reported them.
  enum class Doing { Other, Buying, Collecting };
  struct CoinSink {
    Doing doing = Doing::Other;
    LevelPlayReport* report = nullptr;
  };
  std::shared_ptr<CoinSink> sink_ = std::make_shared<CoinSink>();  // a wallet may outlive the bot
  std::shared_ptr<sky::LifeState> watchedWallet_;
};

/// One line of the autoplay output for a report.
std::string describe(const LevelPlayReport& r);

}  // namespace skytoss
