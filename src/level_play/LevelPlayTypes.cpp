#include "level_play/LevelPlayTypes.h"

#include "level_play/AudioEventPlay.h"
#include "level_play/AudioManager.h"
#include "level_play/BillBoardingEffect.h"
#include "level_play/CameraLookAt.h"
#include "level_play/CameraManager.h"
#include "level_play/ColliderBugFix.h"
#include "level_play/ConstantRotate.h"
#include "level_play/DangerEffect.h"
#include "level_play/FakeGravity.h"
#include "level_play/GameplayUiFeedback.h"
#include "level_play/HapticManager.h"
#include "level_play/InLevelMiniTasks.h"
#include "level_play/Nimbo_MainCamera_Clouds.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/ParallaxingClouds.h"
#include "level_play/PlayAudioClip.h"
#include "level_play/PowerBar.h"
#include "level_play/RandomPitchSound.h"
#include "level_play/Rotate.h"
#include "level_play/SkyChanger.h"
#include "level_play/SlimCharacter.h"
#include "level_play/StartTheGame.h"
#include "level_play/StrongCharacter.h"
#include "level_play/SwerveInputSystem.h"
#include "level_play/TheRock.h"
#include "level_play/TheSeesaw.h"
#include "level_play/TheTrampoline.h"
#include "level_play/test_BlendShape.h"

namespace skytoss {

using namespace sky;

namespace {

void registerPowerBar(TypeRegistry& r) {
  r.component<PowerBar>()
      .field("_animation", &PowerBar::_animation)
      .field("PowerText", &PowerBar::PowerText)
      .field("minPower", &PowerBar::minPower)
      .method("checkForInput", &PowerBar::checkForInput)
      .method("StopBar", &PowerBar::StopBar);
  r.component<StartTheGame>()
      .field("startingPanel", &StartTheGame::startingPanel)
      .method("hideTutorial", &StartTheGame::hideTutorial);
  r.component<GameplayUiFeedback>()
      .field("correctText", &GameplayUiFeedback::correctText)
      .field("wrongText", &GameplayUiFeedback::wrongText)
      .method("showWrongOrRightText", &GameplayUiFeedback::showWrongOrRightText);
}

void registerLauncher(TypeRegistry& r) {
  r.component<TheTrampoline>()
      .field("jumpForce", &TheTrampoline::jumpForce)
      .field("seaSawJumpAirTime", &TheTrampoline::seaSawJumpAirTime)
      .field("trampolineShake", &TheTrampoline::trampolineShake)
      .field("seaSawLandPos", &TheTrampoline::seaSawLandPos)
      .field("boingSFX", &TheTrampoline::boingSFX)
      .method("jumpNow", &TheTrampoline::jumpNow)
      .method("doTheBigJump", &TheTrampoline::doTheBigJump);
  r.component<StrongCharacter>()
      .field("rb", &StrongCharacter::rb)
      .field("myAnimator", &StrongCharacter::myAnimator)
      .field("skinnedMesh", &StrongCharacter::skinnedMesh)
      .method("playJumpAnimation", &StrongCharacter::playJumpAnimation)
      .method("playBigJumpAnimation", &StrongCharacter::playBigJumpAnimation)
      .method("doTheBigJump", &StrongCharacter::doTheBigJump);
  r.component<TheSeesaw>().field("jumpSfx", &TheSeesaw::jumpSfx);
  r.component<FakeGravity>().field("rb", &FakeGravity::rb).field("fakeGravity", &FakeGravity::fakeGravity);
}

void registerFlyer(TypeRegistry& r) {
  r.component<SlimCharacter>()
      .field("xMin", &SlimCharacter::xMin)
      .field("xMax", &SlimCharacter::xMax)
      .field("flySpeed", &SlimCharacter::flySpeed)
      .field("dragSpeed", &SlimCharacter::dragSpeed)
      .field("childCharacter", &SlimCharacter::childCharacter)
      .field("parachute", &SlimCharacter::parachute)
      .field("myAnimator", &SlimCharacter::myAnimator)
      .field("trails", &SlimCharacter::trails)
      .field("rb", &SlimCharacter::rb)
      .method("allowControl", &SlimCharacter::allowControl)
      .method("onGameEnd", &SlimCharacter::onGameEnd);
  r.component<SwerveInputSystem>();
}

void registerHazards(TypeRegistry& r) {
  r.component<ObstaclesSpawner>()
      .field("minSpawnDelay", &ObstaclesSpawner::minSpawnDelay)
      .field("maxSpawnDelay", &ObstaclesSpawner::maxSpawnDelay)
      .field("playerYOffset", &ObstaclesSpawner::playerYOffset)
      .field("maxCluster", &ObstaclesSpawner::maxCluster)
      .field("randomObstacleToSpawn", &ObstaclesSpawner::randomObstacleToSpawn)
      .field("obstcaleParent", &ObstaclesSpawner::obstcaleParent)
      .field("canSpawn", &ObstaclesSpawner::canSpawn)
      .method("disableAllObstcales", &ObstaclesSpawner::disableAllObstcales);
  r.component<TheRock>().field("fx", &TheRock::fx);
  r.component<InLevelMiniTasks>()
      .field("motionLines", &InLevelMiniTasks::motionLines)
      .field("winConfetti", &InLevelMiniTasks::winConfetti)
      .field("heightIndicator", &InLevelMiniTasks::heightIndicator)
      .field("heightLabel", &InLevelMiniTasks::heightLabel)
      .field("camForSkinny", &InLevelMiniTasks::camForSkinny)
      .method("shakeTheCam", &InLevelMiniTasks::shakeTheCam);
  r.component<SkyChanger>()
      .field("skyBoxMat", &SkyChanger::skyBoxMat)
      .field("skyFogColor", &SkyChanger::skyFogColor)
      .field("cloudFx", &SkyChanger::cloudFx)
      .field("cloudsParent", &SkyChanger::cloudsParent)
      .method("disableAllClouds", &SkyChanger::disableAllClouds);
  r.component<DangerEffect>()
      .field("textOutOFMoves", &DangerEffect::textOutOFMoves)
      .method("startingTheEffect", &DangerEffect::startingTheEffect)
      .method("stopTheEffect", &DangerEffect::stopTheEffect);
}

void registerCameraAndScenery(TypeRegistry& r) {
  r.component<CameraManager>()
      .field("camForFatty", &CameraManager::camForFatty)
      .field("camForSkinny", &CameraManager::camForSkinny)
      .method("focusOnLaunched", &CameraManager::focusOnLaunched)
      .method("onCameraPanDone", &CameraManager::onCameraPanDone);
  r.component<BillBoardingEffect>().field("target", &BillBoardingEffect::target);
  r.component<ConstantRotate>().field("speed", &ConstantRotate::speed);
  r.component<Rotate>().field("Speed", &Rotate::Speed);
  r.component<Nimbo_MainCamera_Clouds>()
      .field("Clouds", &Nimbo_MainCamera_Clouds::Clouds)
      .field("OutText", &Nimbo_MainCamera_Clouds::OutText)
      .field("curIndex", &Nimbo_MainCamera_Clouds::curIndex)
      .method("Next", &Nimbo_MainCamera_Clouds::Next)
      .method("Prev", &Nimbo_MainCamera_Clouds::Prev)
      .method("showPrefab", &Nimbo_MainCamera_Clouds::showPrefab);
  r.component<test_BlendShape>()
      .field("slider1", &test_BlendShape::slider1)
      .field("slider2", &test_BlendShape::slider2);
  r.component<CameraLookAt>();
  r.component<ParallaxingClouds>();
  r.component<ColliderBugFix>();
}

void registerFeedback(TypeRegistry& r) {
  r.component<HapticManager>()
      .method("playTheSoftHaptics", &HapticManager::playTheSoftHaptics)
      .method("playTheLightHaptics", &HapticManager::playTheLightHaptics)
      .method("playTheHeavyHaptics", &HapticManager::playTheHeavyHaptics);
  r.component<AudioManager>().field("fxSource", &AudioManager::fxSource);
  r.component<AudioEventPlay>().method(
      "playTheClip", static_cast<void (AudioEventPlay::*)(const std::string&)>(&AudioEventPlay::playTheClip));
  r.component<PlayAudioClip>()
      .field("audioClip", &PlayAudioClip::audioClip)
      .field("delay", &PlayAudioClip::delay)
      .method("playTheClip", &PlayAudioClip::playTheClip);
  r.component<RandomPitchSound>()
      .field("pitchRandomMultiplier", &RandomPitchSound::pitchRandomMultiplier)
      .field("destroyWhenDone", &RandomPitchSound::destroyWhenDone);
}

}  // namespace

void registerLevelPlayTypes(TypeRegistry& r) {
  registerPowerBar(r);
  registerLauncher(r);
  registerFlyer(r);
  registerHazards(r);
  registerCameraAndScenery(r);
  registerFeedback(r);
}

}  // namespace skytoss
