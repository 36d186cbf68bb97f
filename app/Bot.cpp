/*
 * Plays the game on a headless host by scripting pointer input and reading the game's own objects
 * to decide what to do. One play waits for a level scene, may buy an upgrade, stops the gauge,
 * steers the flight until the reward panel shows, taps the reward and waits for scene 0 to load
 * again. Game time moves through a single stepping method that also fills in the report, and the
 * waits are loops around it. Coin changes arrive through a listener on the wallet and are sorted
 * by what the bot is doing at that moment. A stage that fails leaves a text in the report, which
 * ends the play.
 */
#include "app/Bot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "app/ProcessClock.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/SwerveInputSystem.h"
#include "level_play/TheRock.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/NumberText.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/UiSystem.h"
#include "progression/EconomyManager.h"
#include "progression/OfflineEarningsManager.h"
#include "progression/PersistedKeys.h"
#include "progression/UpgradeData.h"
#include "progression/UpgradeManager.h"
#include "screens/SaveNotice.h"
#include "screens/UIController.h"

namespace skytoss {

using sky::Vector2;
using sky::Vector3;

namespace {

// Frames a press needs to reach the game and a click to be delivered.
constexpr int kTapFrames = 3;

bool usable(const sky::Button* b) { return b && b->enabled() && b->interactable && b->object().activeInHierarchy(); }

// Looks at the one button that componentInChildren returns. If that one cannot be used the result
// is null, and no other button is tried.
sky::Button* buttonOn(const sky::SceneObject& o) {
  sky::Button* b = o.componentInChildren<sky::Button>();
  return usable(b) ? b : nullptr;
}

// One step of SplitMix64: it advances the caller's state and returns a mixed copy. Unsigned
// arithmetic wraps, so equal states give equal sequences on every machine.
uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Signed needle angle in -180..180 from an Euler angle in 0..360.
float signedAngle(float z) { return z > 180.0f ? z - 360.0f : z; }

}  // namespace

// runAutoplay builds its screenshot file names from these texts, so changing one renames the
// pictures.
const char* botMomentName(BotMoment m) {
  switch (m) {
    case BotMoment::LevelStart: return "start";
    case BotMoment::GaugeStopped: return "tap";
    case BotMoment::Flight: return "flight";
    case BotMoment::Reward: return "reward";
  }
  return "?";
}

Bot::Bot(sky::HeadlessHost& host, BotOptions options) : host_(host), options_(options), rng_(options.seed) {
  // The aiming and steering formulas count on a skill from 0 to 1. A skill of -1, for example,
  // would double the widest aiming error from 40 to 80 degrees.
  options_.skill = std::clamp(options_.skill, 0.0, 1.0);
}

void Bot::moment(BotMoment m) {
  if (onMoment_) onMoment_(m);
}

// Runs one frame and books it. The report's seconds cover one play, while elapsed_ runs on across
// plays and is what the game-time limits are measured against. The wallet is looked at after the
// frame because the frame may have brought in a new one.
void Bot::step(LevelPlayReport& r) {
  host_.step();
  logFirstFrame("stepped");
  ++r.frames;
  r.seconds += host_.options().frameTime;
  elapsed_ += host_.options().frameTime;
  watchWallet();
  if (onFrame_) onFrame_();
}

void Bot::watchWallet() {
  skytoss::EconomyManager* wallet = skytoss::EconomyManager::instance.tryGet();
  // Compares life states and not addresses, since a new wallet could be given the address of one
  // already freed. This also keeps the bot from subscribing twice to the same wallet, which would
  // count every coin double.
  if (!wallet || wallet->lifeState() == watchedWallet_) return;
  // A new wallet comes with each level scene; it credits nothing before its first frame.
  watchedWallet_ = wallet->lifeState();
  // The listener holds a weak pointer to the sink and nothing of the bot itself, so a wallet that
  // outlives the bot can still call it. Outside playOne the report is null and the change is
  // ignored.
  wallet->OnCoinAmountChanged.subscribe([sink = std::weak_ptr<CoinSink>(sink_)](int amount) {
    std::shared_ptr<CoinSink> s = sink.lock();
    if (!s || !s->report) return;
    LevelPlayReport& to = *s->report;
    // Spending arrives as a negative amount, so -30 adds 30 to coinsSpent. A credit counts as pay
    // only while the reward is being tapped, and as offline earnings at any other time.
    if (amount < 0) to.coinsSpent -= amount;
    else if (amount > 0 && s->doing == Doing::Collecting) to.coinsPaid += amount;
    else if (amount > 0) {
      to.coinsOffline += amount;
      ++to.offlineCredits;
    }
  });
}

// The condition is tested before the clock, so one that already holds costs no frame and one that
// comes true on the last frame still succeeds. The limit is in game time.
bool Bot::waitFor(const std::function<bool()>& done, float seconds, LevelPlayReport& r) {
  const float until = elapsed_ + seconds;
  while (!done()) {
    if (elapsed_ >= until) return false;
    step(r);
  }
  return true;
}

bool Bot::waitForLoad(const std::function<bool()>& done, LevelPlayReport& r) {
  // Scenes are read on a worker thread: frames run far faster than game time here, so the wait is in
  // real time, with a pause per frame to leave the worker the processor.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    step(r);
    // runAutoplay turns this pause off: its loads finish within the frame that asked for them, so
    // sleeping would only slow the run.
    if (options_.pacedLoads) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

// One scale, taken from the width, serves both axes. If ReferenceWidth is 1080, a screen 540 wide
// halves both coordinates: (540, 960) becomes (270, 480).
Vector2 Bot::canvasToScreen(Vector2 canvas) const {
  const sky::UiSystem* ui = sky::UiSystem::find();
  const Vector2 screen = ui ? ui->screenSize() : host_.input().screenSize();
  const float scale = screen.x / sky::Canvas::ReferenceWidth;
  return {canvas.x * scale, canvas.y * scale};
}

Vector2 Bot::freeScreenPoint() const {
  // A point of the 3D view that no widget covers, so the gauge takes the tap.
  const sky::UiSystem* ui = sky::UiSystem::find();
  const Vector2 canvas = ui ? ui->canvasSize() : Vector2(1080, 1920);
  // Goes row by row through 30 points, starting at the middle column. On a 1080 by 1920 canvas the
  // first is (540, 1056), which is also the answer when all of them are covered.
  for (float fy : {0.55f, 0.62f, 0.48f, 0.7f, 0.4f, 0.78f})
    for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
      const Vector2 p{canvas.x * fx, canvas.y * fy};
      if (!ui || !ui->widgetAt(p)) return canvasToScreen(p);
    }
  return canvasToScreen({canvas.x * 0.5f, canvas.y * 0.55f});
}

// True means that the tap was sent, not that the widget reacted, so callers check the effect
// themselves. Frames run in here, so objects looked up before the call may be gone after it.
bool Bot::tapWidget(const sky::SceneObject& widget, LevelPlayReport& r) {
  const auto corners = sky::worldCorners(widget.transform());
  // Corners 0 and 2 lie diagonally opposite each other, so their average is the centre.
  const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  sky::UiSystem* ui = sky::UiSystem::find();
  // Something drawn over the centre (a coin, a label without input) must not be in the way.
  if (ui) {
    sky::Component* top = ui->widgetAt(centre);
    if (top && !top->object().componentInAncestors<sky::Button>()) return false;
  }
  host_.script().tap(canvasToScreen(centre));
  for (int i = 0; i < kTapFrames; ++i) step(r);
  return true;
}

// Buys at most one upgrade per play. A category that fails at any step is passed over for the
// next, and without a visible shop nothing happens.
void Bot::buyOneUpgrade(LevelPlayReport& r) {
  skytoss::UIController* shop = skytoss::UIController::instance.tryGet();
  skytoss::UpgradeManager* upgrades = skytoss::UpgradeManager::instance.tryGet();
  skytoss::EconomyManager* wallet = skytoss::EconomyManager::instance.tryGet();
  if (!shop || !upgrades || !wallet || !shop->bottomPanel.tryGet() || !shop->bottomPanel->activeInHierarchy()) return;
  // Strength first (it lifts the flight), then the cheapest other category the coins cover.
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(shop->icons.size()); ++i) order.push_back(i);
  // Prices of 50, 30, 20 and 30 for categories 0 to 3 give the order 0, 2, 1, 3: equal prices keep
  // their index order. Comparing 0 with itself must yield false, as the sort requires.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (a == 0 || b == 0) return a == 0 && b != 0;
    return upgrades->GetUpgradeData(a).currentPrice() < upgrades->GetUpgradeData(b).currentPrice();
  });
  for (int i : order) {
    const skytoss::UpgradeData& data = upgrades->GetUpgradeData(i);
    if (data.currentPrice() > wallet->totalCoins) continue;
    // The top of a ladder has nothing left to sell (the shop shows "MAX").
    if (data.isAtTop()) continue;
    sky::SceneObject* icon = shop->icons[static_cast<size_t>(i)].tryGet();
    if (!icon) continue;
    // One buy button serves all categories, so the right window has to be open first. If the
    // icon's tap did not switch to it, buying now would pay for another category.
    if (shop->activeUpgradeWindowIndex != i) {
      sky::Button* pick = buttonOn(*icon);
      if (!pick || !tapWidget(pick->object(), r) || shop->activeUpgradeWindowIndex != i) continue;
    }
    sky::Button* buy = shop->upgradeButton.tryGet();
    if (!usable(buy)) continue;
    // Taken before the tap, because afterwards the wallet and the upgrade data show the new state.
    const int before = wallet->totalCoins;
    const int level = data.currentLevel;
    const float valueBefore = data.currentValue();
    sink_->doing = Doing::Buying;
    const bool tapped = tapWidget(buy->object(), r);
    sink_->doing = Doing::Other;
    // Only a changed level proves the purchase.
    if (!tapped || data.currentLevel == level) continue;
    r.upgradesBought.push_back(data.name + " -> " + std::to_string(data.currentLevel));
    r.purchases.push_back({i, data.name, data.currentLevel, before - skytoss::EconomyManager::instance->totalCoins});
    r.bought.push_back({data.name, data.currentLevel, valueBefore, data.currentValue()});
    return;
  }
}

void Bot::stopTheGauge(LevelPlayReport& r) {
  skytoss::PowerBar* bar = skytoss::PowerBar::instance.tryGet();
  if (!bar) return;
  // The needle is stopped when it crosses a target angle; a less skilled bot aims further off centre.
  const float spread = static_cast<float>(1.0 - options_.skill) * 40.0f;
  // Keeps the top 53 bits and divides by 2 to the 53rd, which gives a number from 0 to 1.
  const float u = static_cast<float>(splitmix(rng_) >> 11) / static_cast<float>(1ull << 53);
  const float target = (u * 2.0f - 1.0f) * spread;
  const sky::Transform& needle = bar->transform().child(0);
  float previous = signedAngle(needle.eulerAngles().z);
  const float until = elapsed_ + 15.0f;
  while (!bar->hasStopped && elapsed_ < until) {
    step(r);
    // Leaves without a power reading; play then reports that the gauge did not take the tap.
    if (!skytoss::PowerBar::instance.tryGet()) return;
    // A crossing shows as differences of opposite sign: with target 5, going from 3 to 8 gives -2
    // * 3, while 6 to 8 gives 1 * 3 and does not count. A needle standing still on the target is
    // not a crossing either.
    const float now = signedAngle(needle.eulerAngles().z);
    // What the gauge reads on the frame the press arrives is this frame's pose.
    const bool crossed = (previous - target) * (now - target) <= 0.0f && previous != now;
    previous = now;
    // In the last of the 15 seconds it presses wherever the needle is. A press that did not stop
    // the gauge is repeated at a later crossing.
    if (crossed || elapsed_ >= until - 1.0f) {
      host_.script().press(freeScreenPoint());
      step(r);
      host_.script().release();
      step(r);
    }
  }
  r.power = bar->currentPower;
  if (skytoss::UpgradeManager* u = skytoss::UpgradeManager::instance.tryGet()) r.strengthValue = u->GetUpgradeData(0).currentValue();
}

// Decides the pointer input for one frame and runs no frame itself; fly steps afterwards.
// dragging_ records whether the pointer is down, so a release is sent only after a press.
void Bot::steer() {
  skytoss::SlimCharacter* flyer = skytoss::SlimCharacter::instance.tryGet();
  if (!flyer || !flyer->canControl || flyer->hasReachedMaxDistance) {
    if (dragging_) host_.script().release();
    dragging_ = false;
    return;
  }
  const Vector3 at = flyer->transform().position();
  // With a climb speed of 10 the bot looks 14.5 ahead at skill 1 and 5.5 at skill 0.
  const float lookAhead = flyer->climbSpeed * static_cast<float>(0.35 + 0.9 * options_.skill) + 2.0f;
  struct Threat {
    float x, halfWidth;
  };
  std::vector<Threat> threats;
  // Only the components added since the last look can be new rocks; the ones destroyed drop out.
  sky::Runtime& rt = host_.runtime();
  if (rt.componentsAdded() != rocksSeenAt_) {
    for (sky::Component* c : rt.componentsAddedSince(rocksSeenAt_))
      if (std::strcmp(c->typeName(), skytoss::TheRock::TypeName) == 0)
        rocks_.emplace_back(*static_cast<skytoss::TheRock*>(c));
    rocksSeenAt_ = rt.componentsAdded();
  }
  // Has to come before the loop below, which uses each rock without a null test.
  std::erase_if(rocks_, [](const sky::Ref<skytoss::TheRock>& r) { return !r.tryGet(); });
  for (const sky::Ref<skytoss::TheRock>& ref : rocks_) {
    skytoss::TheRock* rock = ref.tryGet();
    if (rock->hasExploded || !rock->object().activeInHierarchy()) continue;
    const Vector3 p = rock->transform().position();
    // A less skilled player notices some rocks late: each rock gets its own sight distance, fixed by
    // where it sits so that a seeded run repeats.
    uint64_t h = rng_ ^ (static_cast<uint64_t>(std::lround(p.x * 16.0f)) << 32) ^
                 static_cast<uint64_t>(std::lround(p.y * 16.0f));
    // Draws from the copy h, so rng_ does not advance, and a rock that stays in place gets the
    // same number on every frame.
    const double u = static_cast<double>(splitmix(h) >> 11) / static_cast<double>(1ull << 53);
    // The sight lies between skill times lookAhead and the full lookAhead. Skill 0.5 with a draw
    // of 0.5 gives three quarters of it.
    const float sight = lookAhead * static_cast<float>(1.0 - (1.0 - options_.skill) * u);
    if (p.y < at.y - 1.0f || p.y > at.y + sight) continue;
    float half = 0.5f;
    if (auto* box = rock->object().component<sky::BoxCollider>()) half = box->size.x * 0.5f;
    else if (auto* ball = rock->object().component<sky::SphereCollider>()) half = ball->radius;
    // Brings the half width to world size; the absolute value keeps a mirrored rock's width
    // positive. A box 2 wide at scale 1.5 gives 1.5, and at skill 1 the berth makes that 2.7.
    half *= std::fabs(rock->transform().lossyScale().x);
    // A skilled player leaves a wide berth.
    threats.push_back({p.x, half + 0.3f + 0.9f * static_cast<float>(options_.skill)});
  }
  auto clear = [&](float x) {
    for (const Threat& t : threats)
      if (std::fabs(x - t.x) < t.halfWidth) return false;
    return true;
  };
  float goal = at.x;
  if (!clear(at.x)) {
    float best = at.x, bestCost = 1e9f;
    // Picks the nearest clear position on a grid of 0.25. At x = 0 with a rock there of half width
    // 0.9, both -1 and 1 are clear at equal cost, and -1 wins as the first found. If nothing is
    // clear the flyer holds its course.
    for (float x = flyer->xMin; x <= flyer->xMax + 1e-3f; x += 0.25f)
      if (clear(x) && std::fabs(x - at.x) < bestCost) {
        best = x;
        bestCost = std::fabs(x - at.x);
      }
    goal = best;
  }
  const float dx = goal - at.x;
  // Sideways movement per pixel of drag. Its sign follows the flyer's right axis, so the drag
  // turns round when that axis does.
  const float perPixel = flyer->steeringGain() * sky::Time::fixedStep() * flyer->transform().right().x *
                         skytoss::SwerveInputSystem::referencePixelsPerPixel();
  // Close enough to the goal, or a gain so near zero that the division below would blow up: lift
  // the pointer and wait.
  if (std::fabs(dx) < 0.05f || std::fabs(perPixel) < 1e-6f) {
    if (dragging_) host_.script().release();
    dragging_ = false;
    return;
  }
  const float width = host_.input().screenSize().x;
  // On a screen 540 wide this allows 32.4 pixels per frame at skill 1 and about 11.3 at skill 0.
  const float reach = width * 0.06f * static_cast<float>(0.35 + 0.65 * options_.skill);  // drag per frame
  const float pixels = std::clamp(dx / perPixel, -reach, reach);
  // A drag that would leave the screen is lifted and begun again at a free point. This call only
  // places the pointer, and the movement follows on the next one.
  if (!dragging_ || dragAt_.x + pixels < 0 || dragAt_.x + pixels > width) {
    if (dragging_) host_.script().release();
    dragAt_ = freeScreenPoint();
    host_.script().press(dragAt_);
    dragging_ = true;
    return;
  }
  dragAt_.x += pixels;
  host_.script().moveTo(dragAt_);
}

// The flight is over once the reward panel is showing or the UIController is gone. Past the time
// limit the loop just stops, and play finds the panel missing and reports it.
void Bot::fly(LevelPlayReport& r) {
  skytoss::UIController* shop = skytoss::UIController::instance.tryGet();
  auto ended = [&] {
    skytoss::UIController* ui = skytoss::UIController::instance.tryGet();
    return !ui || (ui->rewardPanel.tryGet() && ui->rewardPanel->activeInHierarchy());
  };
  bool flightShown = false;
  const float until = elapsed_ + options_.timeLimit;
  while (!ended() && elapsed_ < until) {
    steer();
    step(r);
    if (skytoss::SlimCharacter* flyer = skytoss::SlimCharacter::instance.tryGet()) {
      r.heightReached = std::max(r.heightReached, flyer->transform().position().y);
      r.steeringGain = flyer->steeringGain();
      // Reported once per flight, and only above a height of 20.
      if (!flightShown && flyer->canControl && elapsed_ > 0 && r.heightReached > 20.0f) {
        flightShown = true;
        moment(BotMoment::Flight);
      }
    }
  }
  // The pointer must be up before collect taps the reward.
  if (dragging_) host_.script().release();
  dragging_ = false;
  if (skytoss::SlimCharacter* flyer = skytoss::SlimCharacter::instance.tryGet()) r.reachedTop = flyer->hasReachedMaxDistance;
  if (skytoss::UpgradeManager* u = skytoss::UpgradeManager::instance.tryGet()) r.heightGoal = u->returnTheCurrentStrengthLevel();
  (void)shop;
}

void Bot::collect(LevelPlayReport& r) {
  skytoss::UIController* shop = skytoss::UIController::instance.tryGet();
  if (!shop || !shop->rewardPanel.tryGet()) {
    r.failure = "no reward panel";
    return;
  }
  // Let the panel settle before reaching for its control.
  const float settle = elapsed_ + 0.6f;
  waitFor([&] { return elapsed_ >= settle; }, 1.0f, r);
  moment(BotMoment::Reward);
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Tested in each round before shop is used, because frames have run since. A missing
    // controller or a closed panel means the reward has been taken.
    if (!skytoss::UIController::instance.tryGet() || !shop->rewardPanel->activeInHierarchy()) return;
    sky::Button* collect = buttonOn(*shop->rewardPanel);
    if (collect) {
      // tapWidget cannot tell whether the button took the tap, but a higher click count can.
      const int clicks = collect->clickCount();
      // Set only around the tap, so coins credited during its frames are booked as pay and not as
      // offline earnings.
      sink_->doing = Doing::Collecting;
      tapWidget(collect->object(), r);
      sink_->doing = Doing::Other;
      // The controller is tested first: once the level scene has gone, the button must not be
      // read.
      if (!skytoss::UIController::instance.tryGet() || collect->clickCount() > clicks) return;
    }
    for (int i = 0; i < 10; ++i) step(r);
  }
  r.failure = "the reward panel has no control that takes the tap";
}

bool Bot::reachLevelScene(LevelPlayReport& r) {
  // The loader brings in a level scene; a play can start once its gauge and shop exist.
  sky::SceneManager& scenes = sky::SceneManager::current();
  return waitForLoad(
      [&] {
        return scenes.activeSceneIndex() >= 1 && skytoss::PowerBar::instance.tryGet() &&
               skytoss::UIController::instance.tryGet() && skytoss::EconomyManager::instance.tryGet();
      },
      r);
}

// For callers without a report. The frames are counted in one that is thrown away, and coin
// changes are not recorded.
bool Bot::reachLevelScene() {
  LevelPlayReport unused;
  return reachLevelScene(unused);
}

LevelPlayReport Bot::playOne() {
  LevelPlayReport r;
  // The sink points at a local variable, so it has to be cleared before returning or a later coin
  // change would write to a dead report.
  sink_->report = &r;
  play(r);
  sink_->report = nullptr;
  sink_->doing = Doing::Other;
  return r;
}

void Bot::play(LevelPlayReport& r) {
  sky::SceneManager& scenes = sky::SceneManager::current();
  if (!reachLevelScene(r)) {
    r.failure = "no level scene loaded";
    return;
  }
  r.sceneIndex = scenes.activeSceneIndex();
  r.level = sky::Settings::getInt(skytoss::PersistedKeys::currentLevel);
  // Read before the shop frames run, so offline coins credited during them show up in the
  // difference between coinsBefore and coinsAfter.
  r.coinsBefore = skytoss::EconomyManager::instance->totalCoins;
  for (int i = 0; i < 20; ++i) step(r);  // the shop fills in, the strong character starts bouncing
  if (skytoss::OfflineEarningsManager* offline = skytoss::OfflineEarningsManager::instance.tryGet())
    r.offlinePaid = offline->lastPaid;
  moment(BotMoment::LevelStart);
  // A player reads that progress will not be saved and taps it away before playing.
  if (skytoss::SaveNotice* notice = skytoss::SaveNotice::instance.tryGet())
    if (sky::SceneObject* panel = notice->panel.tryGet(); panel && panel->activeInHierarchy()) tapWidget(*panel, r);
  // Comes before the gauge, so the strength value noted there already includes this play's
  // purchase.
  if (options_.buyUpgrades) buyOneUpgrade(r);
  stopTheGauge(r);
  if (!skytoss::PowerBar::instance.tryGet() || !skytoss::PowerBar::instance->hasStopped) {
    r.failure = "the gauge did not take the tap";
    return;
  }
  moment(BotMoment::GaugeStopped);
  fly(r);
  if (!skytoss::UIController::instance.tryGet() || !skytoss::UIController::instance->rewardPanel->activeInHierarchy()) {
    r.failure = "the flight did not end";
    return;
  }
  collect(r);
  // collect returns nothing; a failure text is its only sign that the reward was not taken.
  if (!r.failure.empty()) return;
  // Collecting reloads scene 0.
  if (!waitForLoad([&] { return !skytoss::PowerBar::instance.tryGet() && scenes.activeSceneIndex() == 0; }, r)) {
    r.failure = "scene 0 was not loaded again";
    return;
  }
  // Read from the settings because the wallet belongs to the level scene, and scene 0 has replaced
  // it by now.
  r.coinsAfter = sky::Settings::getInt(skytoss::PersistedKeys::totalCoins);
  // Set last, so every early return leaves it false; runAutoplay stops at the first play that did
  // not finish.
  r.finished = true;
}

// Heights are rounded down, so 12.9 prints as 12. An unfinished play shows its failure text in
// place of the outcome, and offline earnings appear only when there were some.
std::string describe(const LevelPlayReport& r) {
  std::ostringstream s;
  s << "level " << r.level << " (scene " << r.sceneIndex << "): power " << sky::toText(r.power) << ", max height "
    << sky::toText(std::floor(r.heightGoal)) << " (reached " << sky::toText(std::floor(r.heightReached)) << "), "
    << (r.finished ? (r.reachedTop ? "reached the top" : "hit a rock") : "did not finish: " + r.failure)
    << ", coins " << r.coinsBefore << " -> " << r.coinsAfter << ", upgrades: ";
  if (r.upgradesBought.empty()) s << "none";
  for (size_t i = 0; i < r.upgradesBought.size(); ++i) s << (i ? ", " : "") << r.upgradesBought[i];
  if (r.offlinePaid) s << ", offline earnings " << r.offlinePaid;
  return s.str();
}

}  // namespace skytoss
