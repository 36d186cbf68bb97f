/*
 * Gathers the registration of the level-play components into one call. The caller's registry is
 * passed by reference to each class's static registerType, which adds that class's own entry. What
 * a component exposes is therefore decided in its own source, and this list changes only when a
 * component is added or removed.
 */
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
#include "level_play/GameControllerExample.h"
#include "level_play/GameplayUiFeedback.h"
#include "level_play/Grenade.h"
#include "level_play/GrenadeThrower.h"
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

// A new component needs both its include above and a line here, or this call will not register it.
// Callers that pass no registry get sky::types() through the default argument in the header.
void registerLevelPlayTypes(sky::TypeRegistry& r) {
  // The power bar and the start of a level play.
  PowerBar::registerType(r);
  StartTheGame::registerType(r);
  GameplayUiFeedback::registerType(r);
  // The launcher.
  TheTrampoline::registerType(r);
  StrongCharacter::registerType(r);
  TheSeesaw::registerType(r);
  FakeGravity::registerType(r);
  // The flyer.
  SlimCharacter::registerType(r);
  // SlimCharacter fetches this component in its onFirstFrame and reads the drag from it.
  SwerveInputSystem::registerType(r);
  // Hazards.
  ObstaclesSpawner::registerType(r);
  TheRock::registerType(r);
  InLevelMiniTasks::registerType(r);
  // SlimCharacter's onGameEnd calls this component and the two registered before
  // InLevelMiniTasks's neighbour here through their static instances.
  SkyChanger::registerType(r);
  DangerEffect::registerType(r);
  // Camera and scenery.
  CameraManager::registerType(r);
  BillBoardingEffect::registerType(r);
  ConstantRotate::registerType(r);
  Rotate::registerType(r);
  Nimbo_MainCamera_Clouds::registerType(r);
  test_BlendShape::registerType(r);
  CameraLookAt::registerType(r);
  // This one adds only its type, with no field or method names.
  ParallaxingClouds::registerType(r);
  ColliderBugFix::registerType(r);
  // Haptics and sound.
  HapticManager::registerType(r);
  AudioManager::registerType(r);
  AudioEventPlay::registerType(r);
  // Playback goes through AudioManager::instance, so a scene using this component needs an
  // AudioManager as well.
  PlayAudioClip::registerType(r);
  RandomPitchSound::registerType(r);
  // The aiming rig.
  GrenadeThrower::registerType(r);
  Grenade::registerType(r);
  GameControllerExample::registerType(r);
}

}  // namespace skytoss
