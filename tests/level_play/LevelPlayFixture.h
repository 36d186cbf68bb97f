// A headless game host on a temporary data dir, and a small level built in code around the level-play parts.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/Game.h"
#include "level_play/CameraManager.h"
#include "level_play/GameplayUiFeedback.h"
#include "level_play/HapticManager.h"
#include "level_play/InLevelMiniTasks.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/PowerBar.h"
#include "level_play/SkyChanger.h"
#include "level_play/SlimCharacter.h"
#include "level_play/StartTheGame.h"
#include "level_play/TheTrampoline.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldText.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/TweenList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progression/EconomyManager.h"
#include "progression/UpgradeManager.h"
#include "screens/UIController.h"
#include "support/MakeComponent.h"
#include "support/TempDir.h"

namespace sky::testing {

using namespace skytoss;

/// A clip that holds the needle of a gauge at `z` degrees, or swings it across -40..40 when sweeping.
inline std::shared_ptr<AnimationClip> needleClip(float z, bool sweep = false) {
  auto clip = std::make_shared<AnimationClip>();
  // Both variants carry the same name, so a test can swap a sweeping needle for a fixed one and
  // leave the rest of the gauge alone.
  clip->name = "PowerBarAnim3D";
  clip->wrap = sweep ? WrapMode::PingPong : WrapMode::Loop;
  ClipCurve c;
  // The path must match the name of the needle object that buildLevel places under the gauge.
  c.path = "Needle";
  c.property = ClipProperty::Rotation;
  // When not sweeping, both keys hold the same angle, so looping leaves the needle still. When
  // sweeping it crosses in one second and returns in the next.
  c.keys = {{0, Vector3(0, 0, sweep ? -40.0f : z)}, {1, Vector3(0, 0, sweep ? 40.0f : z)}};
  clip->curves.push_back(c);
  return clip;
}

/// A controller with the states the characters play; each state's clip lasts `length` seconds.
inline std::shared_ptr<AnimationController> characterStates(float length = 1.0f) {
  auto ctl = std::make_shared<AnimationController>();
  for (const char* name : {"Idle", "Jump", "BigJump", "Fly"}) {
    auto clip = std::make_shared<AnimationClip>();
    // The clip has a name and a length but no curves or events. A state can be entered and timed,
    // yet it moves nothing and triggers nothing.
    clip->name = name;
    clip->length = length;
    AnimationState s;
    s.name = name;
    s.clip = clip;
    // The names become strings first because comparing two character pointers would compare
    // addresses. The two jumps play once, while standing and flying go on.
    s.loop = std::string(name) == "Idle" || std::string(name) == "Fly";
    ctl->states.push_back(s);
  }
  ctl->initialState = "Idle";
  return ctl;
}

/// The strength ladder: value 1 at level 1, so the maximum height is 100 x power (at least 50).
inline std::shared_ptr<UpgradeConfigScriptableObject> makeCatalogue() {
  auto c = std::make_shared<UpgradeConfigScriptableObject>();
  // Levels count from 0, so level 1 is the second entry. The name matters too: the stored level is
  // kept under a key that ends in it.
  c->upgradeConfigData.push_back({"Strength", "Throw higher", 0, {{0.5f, 5}, {1.0f, 100}, {1.5f, 250}, {2.0f, 1500}}});
  c->upgradeConfigData.push_back({"Offline Earnings", "Earn while away", 0, {{0.5f, 50}, {1.0f, 200}}});
  return c;
}

/// The singletons of a level play, built in code (no launcher physics; see the launch scene for that).
struct Level {
  // These are plain pointers into the current host's runtime and own nothing; opening another host
  // leaves them dangling. Without launch parts, powerBar, needle, flyer, parachute, trail and
  // fattyCam stay null.
  PowerBar* powerBar = nullptr;
  SceneObject* needle = nullptr;
  SceneObject* tutorial = nullptr;
  SceneObject* correctText = nullptr;
  SceneObject* bottomPanel = nullptr;
  SceneObject* rewardPanel = nullptr;
  Text* earnedMoney = nullptr;
  // For a loaded scene the caller must fill this in, as well as powerBar, before using anything
  // that reads them.
  SlimCharacter* flyer = nullptr;
  SceneObject* parachute = nullptr;
  SceneObject* trail = nullptr;
  SceneObject* obstacles = nullptr;
  ObstaclesSpawner* spawner = nullptr;
  SceneObject* clouds = nullptr;
  SceneObject* cloudFx = nullptr;
  SkyChanger* sky = nullptr;
  InLevelMiniTasks* tasks = nullptr;
  SceneObject* confetti = nullptr;
  SceneObject* motionLines = nullptr;
  SceneObject* fattyCam = nullptr;
  // With launch parts this is the camera the pan switches on. Without them it is a separate camera
  // that merely serves the mini tasks.
  SceneObject* skinnyCam = nullptr;
  // The list holds one shake tween, at index 0, with launch parts and is empty without them.
  TweenList* camShake = nullptr;
};

// Base of the level-play tests. Construction opens a host at 60 frames a second, and a test may
// call openHost again for a fresh one or another frame time; it then has to call buildLevel again.
class LevelPlayTest : public ::testing::Test {
 protected:
  LevelPlayTest() { openHost(); }

  // Runs after the constructor has opened the first host, so messages from start-up or from an
  // earlier test do not count against this one.
  void SetUp() override { Log::clear(); }
  // Errors caught at callback boundaries would otherwise pass unnoticed.
  void TearDown() override {
    if (expectNoErrors)
      for (const std::string& e : Log::errors()) ADD_FAILURE() << "logged error: " << e;
  }
  // A test that provokes errors on purpose sets this to false, or clears the log before it ends.
  bool expectNoErrors = true;

  void openHost(float frameTime = 1.0f / 60.0f) {
    // The old host is destroyed before the new one is built. Plain assignment would keep both
    // alive during construction, with two runtimes at once.
    host.reset();
    HostOptions o;
    // Each host opened within one test uses the same data directory, which belongs to the fixture
    // and not to the host.
    o.dataDir = dir.path.string();
    o.contentDir = SKYTOSS_TEST_DATA "/level_play";
    o.frameTime = frameTime;
    host = skytoss::makeHeadlessGameHost(o);
    // Made current before the lookups below, so that they and later static accessors reach this
    // runtime and not a previous one.
    host->runtime().makeCurrent();
    // The UI system and the audio device are added only if the game host has not brought its own.
    // The null backend lets sound code run without a device.
    if (!UiSystem::find()) host->runtime().install<UiSystem>(host->input(), false);
    if (!AudioDevice::find()) host->runtime().install(AudioDevice::create(AudioBackend::Null));
  }

  Runtime& rt() { return host->runtime(); }
  // The cast is to a reference, so it throws if the current haptics are not the recording kind,
  // instead of passing a null on to the test.
  RecordingHaptics& haptics() { return dynamic_cast<RecordingHaptics&>(Haptics::current()); }
  const std::vector<AnalyticsEvent>& reports() { return Analytics::current().sent(); }
  // The qualified name is needed: inside the class a bare softPulses would find this method and
  // hide the free function.
  int softPulses() { return testing::softPulses(haptics()); }

  /// A new object with a T; `setup` fills its fields before its created hook runs.
  template <class T>
  T& make(const std::string& name, std::function<void(T&)> setup = {}, Transform* parent = nullptr) {
    return makeComponent<T>(rt(), name, setup, parent);
  }
  SceneObject& object(const std::string& name, Transform* parent = nullptr, bool active = true) {
    SceneObject& o = rt().createObject(name, parent);
    o.setActive(active);
    return o;
  }
  SceneObject& uiBox(const std::string& name, Transform* parent, Vector2 centre, Vector2 size) {
    SceneObject& o = rt().createObject(name, parent);
    RectBox& r = o.addComponent<RectBox>();
    // Both anchors share one point, so sizeDelta is the full size of the box and does not depend
    // on the parent's size.
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    // The position is in world space, so the centre of a nested box is given in canvas coordinates
    // and not relative to its panel.
    o.transform().setPosition({centre.x, centre.y, 0});
    return o;
  }
  Text& text(const std::string& name, Transform* parent) {
    // The texts made here share one place and size, since the tests read their content and not
    // their layout.
    return uiBox(name, parent, {540, 960}, {300, 80}).addComponent<Text>();
  }

  /// Every singleton the level-play parts call, the flyer at `flyerY` and the gauge playing `gauge`.
  /// Without `launchParts` the gauge, trampoline, flyer and camera manager are left to a loaded scene.
  Level buildLevel(std::shared_ptr<AnimationClip> gauge = needleClip(0, true), float flyerY = 10,
                   bool launchParts = true) {
    Level L;
    // The batch spans the whole build, so objects can be made in any convenient order and refer to
    // each other before the components start.
    rt().beginBatch();
    SceneObject& canvasObj = object("Canvas");
    canvasObj.addComponent<Canvas>();
    Transform* canvas = &canvasObj.transform();

    object("Haptics").addComponent<HapticManager>();
    object("Wallet").addComponent<EconomyManager>();
    // The catalogue belongs to the fixture, so a test can alter it before this call.
    object("Upgrades").addComponent<UpgradeManager>().upgradeConfig = catalogue;

    // Shop and reward panel.
    UIController& ui = object("UI").addComponent<UIController>();
    L.bottomPanel = &uiBox("BottomPanel", canvas, {540, 200}, {1080, 400});
    ui.bottomPanel = L.bottomPanel;
    // Two icons and two background colours, to match the two upgrades in the catalogue. They sit
    // at x = 200 and x = 500.
    for (int i = 0; i < 2; ++i) {
      SceneObject& icon = uiBox("Icon" + std::to_string(i), &L.bottomPanel->transform(), {200.0f + 300 * i, 300}, {200, 100});
      icon.addComponent<Image>();
      object("Block", &icon.transform());
      ui.icons.push_back(icon);
    }
    SceneObject& buy = uiBox("Buy", &L.bottomPanel->transform(), {800, 100}, {300, 120});
    ui.buyPanelImage = &buy.addComponent<Image>();
    ui.upgradeButton = &buy.addComponent<Button>();
    ui.itemBgColors = {Color::white(), Color::white()};
    ui.coinAmountTxt = &text("Coins", canvas);
    ui.upgradeTitleTxt = &text("Title", &L.bottomPanel->transform());
    ui.upgradeDescriptionTxt = &text("Description", &L.bottomPanel->transform());
    ui.upgradePriceTxt = &text("Price", &L.bottomPanel->transform());
    L.rewardPanel = &uiBox("RewardPanel", canvas, {540, 960}, {800, 800});
    L.earnedMoney = &text("Earned", &L.rewardPanel->transform());
    ui.rewardPanel = L.rewardPanel;
    ui.earnedMoneyText = L.earnedMoney;
    // Hidden so that a test can tell the end of a flight by the panel becoming active.
    L.rewardPanel->setActive(false);

    // Gauge, tutorial, feedback text.
    if (launchParts) {
      SceneObject& gaugeObj = object("PowerBar");
      L.needle = &object("Needle", &gaugeObj.transform());
      ClipPlayer& player = gaugeObj.addComponent<ClipPlayer>();
      // The clip drives the child named Needle, so that object has to sit directly under the gauge
      // that holds this player.
      player.addClip(gauge);
      L.powerBar = &gaugeObj.addComponent<PowerBar>();
      L.powerBar->_animation = &player;
      L.powerBar->PowerText = &text("PowerText", canvas);
    }
    L.tutorial = &uiBox("Tutorial", canvas, {540, 1500}, {600, 200});
    object("StartTheGame").addComponent<StartTheGame>().startingPanel = L.tutorial;
    L.correctText = &text("Correct", canvas).object();
    L.correctText->setActive(false);
    GameplayUiFeedback& fb = object("Feedback").addComponent<GameplayUiFeedback>();
    fb.correctText = L.correctText;
    // Both kinds of feedback share one text object; a test can see that feedback appeared, but not
    // from the object which kind it was.
    fb.wrongText = L.correctText;
    if (launchParts) buildLaunchParts(L, flyerY);
    // Hazards, sky, cameras.
    L.obstacles = &object("Obstacles");
    L.spawner = &object("Spawner").addComponent<ObstaclesSpawner>();
    L.spawner->obstcaleParent = &L.obstacles->transform();
    L.clouds = &object("Clouds");
    object("CloudA", &L.clouds->transform());
    object("CloudB", &L.clouds->transform());
    L.cloudFx = &object("CloudFx", nullptr, false);
    L.sky = &object("SkyChanger").addComponent<SkyChanger>();
    L.sky->cloudsParent = &L.clouds->transform();
    L.sky->cloudFx = L.cloudFx;
    if (launchParts) {
    L.fattyCam = &object("FattyCam");
    L.fattyCam->addComponent<Camera>();
    L.skinnyCam = &object("SkinnyCam");
    L.skinnyCam->addComponent<Camera>();
    L.camShake = &L.skinnyCam->addComponent<TweenList>();
    AuthoredTween shake;
    shake.id = "Shake";
    shake.kind = TweenKind::ShakePosition;
    shake.value = Vector3(1, 1, 0);
    shake.duration = 0.3f;
    // The shake waits for a hit. Started with the scene, it would make a check for an active shake
    // meaningless.
    shake.autoplay = false;
    L.camShake->tweens.push_back(shake);
    // The view starts on the other camera. This one is switched on by the pan, or by a test that
    // needs its shake.
    L.skinnyCam->setActive(false);
    CameraManager& cams = object("Cameras").addComponent<CameraManager>();
    cams.camForFatty = L.fattyCam;
    cams.camForSkinny = L.skinnyCam;
    } else {
      // A loaded scene brings its own camera manager and cameras, so this one is not registered
      // there. It exists because the mini tasks below need a camera.
      SceneObject& cam = object("FlightCam");
      L.skinnyCam = &cam;
      L.camShake = &cam.addComponent<TweenList>();
      cam.addComponent<Camera>();
    }
    // Both branches above add a Camera to this object, so the lookup finds one; a new branch must
    // do the same.
    Camera& skinny = *L.skinnyCam->component<Camera>();
    L.tasks = &object("MiniTasks").addComponent<InLevelMiniTasks>();
    L.motionLines = &object("MotionLines");
    L.confetti = &object("Confetti", nullptr, false);
    // Starts hidden, because the mini tasks show it once the flyer has control. The label is on
    // the same object and appears with it.
    SceneObject& marker = object("HeightIndicator", nullptr, false);
    L.tasks->heightIndicator = &marker;
    L.tasks->heightLabel = &marker.addComponent<WorldText>();
    L.tasks->motionLines = L.motionLines;
    L.tasks->winConfetti = L.confetti;
    L.tasks->camForSkinny = &skinny;
    rt().endBatch();
    return L;
  }

  void buildLaunchParts(Level& L, float flyerY) {
    // A bare trampoline without collider or shake, there so that callers find an instance. Tests
    // of real bounces add a complete pad afterwards.
    object("Trampoline").addComponent<TheTrampoline>();
    SceneObject& flyerObj = object("Flyer");
    flyerObj.transform().setPosition({0, flyerY, 0});
    RigidBody& body = flyerObj.addComponent<RigidBody>();
    // Without gravity the flyer hangs at flyerY until it is given control, so tests can place it
    // and rely on the height.
    body.useGravity = false;
    flyerObj.addComponent<SphereCollider>();
    flyerObj.addComponent<skytoss::SwerveInputSystem>();
    L.flyer = &flyerObj.addComponent<SlimCharacter>();
    L.flyer->xMin = -5;
    L.flyer->xMax = 5;
    // 20 units a second is a third of a unit per frame at 60 frames a second; the hazard tests
    // choose their heights and time limits to suit this speed.
    L.flyer->flySpeed = 20;
    L.flyer->dragSpeed = 1;
    L.flyer->rb = &body;
    L.flyer->childCharacter = &object("Model", &flyerObj.transform());
    L.parachute = &object("Parachute", &flyerObj.transform(), false);
    L.flyer->parachute = L.parachute;
    L.trail = &object("Trail", &flyerObj.transform(), false);
    L.flyer->trails = {L.trail};
    StateMachinePlayer& anim = flyerObj.addComponent<StateMachinePlayer>();
    anim.controller = characterStates();
    L.flyer->myAnimator = &anim;

  }

  /// Fixes the power (and so the maximum height 100 x power/100, at least 50) without a tap.
  static void setPower(Level& L, float power) {
    // Marks the gauge as stopped and writes its result directly, so nothing else that a tap sets
    // off takes place. A power of 10000 gives a ceiling of 10000, while 30 would give 30 and be
    // raised to 50. The level must have a powerBar.
    L.powerBar->hasStopped = true;
    L.powerBar->currentPower = power;
  }

  // Declared before the host on purpose: members are destroyed in reverse order, so the host
  // closes while its data directory still exists.
  TempDir dir;
  std::unique_ptr<HeadlessHost> host;
  // Made once per test and shared by each level built in it, even across several hosts.
  std::shared_ptr<UpgradeConfigScriptableObject> catalogue = makeCatalogue();
};

}  // namespace sky::testing
