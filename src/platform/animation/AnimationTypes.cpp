/*
 * Ties the animation types to the names that content and by-name calls use: fields to fill,
 * methods to call and a loader for ".clip" files.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimationPlayers.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"

namespace sky {

void registerAnimationTypes(TypeRegistry& r) {
  AssetStore::addLoader(".clip", [](const std::string& file) { return AnimationClip::load(file); });
  r.record<AnimationState>("AnimationState")
      .field("name", &AnimationState::name)
      .field("clip", &AnimationState::clip)
      .field("speed", &AnimationState::speed)
      .field("loop", &AnimationState::loop)
      .field("next", &AnimationState::next);
  // Registered as an asset because players share a controller through a shared_ptr, whereas
  // ClipSlot values sit directly in a player's list.
  r.asset<AnimationController>("AnimationController")
      .field("name", &AnimationController::name)
      .field("initialState", &AnimationController::initialState)
      .field("states", &AnimationController::states);
  r.record<ClipSlot>("ClipSlot")
      .field("name", &ClipSlot::name)
      .field("clip", &ClipSlot::clip)
      .field("speed", &ClipSlot::speed);
  // sendClipEvent looks methods up in this registry, so a clip's event can call play or stop on
  // the very player that runs it.
  r.component<ClipPlayer>()
      .field("clips", &ClipPlayer::clips)
      .field("autoplayClip", &ClipPlayer::autoplayClip)
      .method("play", &ClipPlayer::play)
      .method("stop", &ClipPlayer::stop);
  r.component<StateMachinePlayer>()
      .field("controller", &StateMachinePlayer::controller)
      .field("speed", &StateMachinePlayer::speed)
      .method("play", &StateMachinePlayer::play);
}

}  // namespace sky
